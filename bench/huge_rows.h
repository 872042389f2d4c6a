#pragma once
// The rows of a group at the data folder's size limit and of a group with
// one very long line, each run in a probe process of its own.
#include <string>
#include <vector>

namespace bench {

struct MeasuredRow {
    std::string operation, size;
    std::vector<double> samples; // none: not measured, `failure` says why
    double target = -1;          // none
    std::string failure;
};

// `runs` probe runs for each row.
std::vector<MeasuredRow> HugeGroupRows(int runs);

} // namespace bench
