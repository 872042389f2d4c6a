#pragma once
// The bench's rows of one-letter keystrokes: the search with the most
// results, timed on the wall and in the process's CPU.
#include <functional>
#include <string>
#include <vector>

namespace bench {

// How a row is handed to the table: operation, data size, samples in the
// row's unit, target (-1: none); or operation, data size, why it failed,
// target.
using RecordRow = std::function<void(const std::string&, const std::string&, std::vector<double>, double)>;
using FailRow = std::function<void(const std::string&, const std::string&, const std::string&, double)>;

// One letter typed into an empty edit line, `runs` times after `warmups`,
// over 100,000 records in 500 groups: from the key press to the result list
// drawn, and the CPU of all the process's threads meanwhile. The count
// shown is checked against the lines that hold the letter.
void OneLetterRows(int warmups, int runs, const RecordRow& record, const FailRow& fail);

} // namespace bench
