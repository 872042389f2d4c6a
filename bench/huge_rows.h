#pragma once
// The rows of a group at the data folder's size limit and of a group with
// one very long line, each run in a probe process of its own.
#include "measured_row.h"

#include <vector>

namespace bench {

// `runs` probe runs for each row.
std::vector<MeasuredRow> HugeGroupRows(int runs);

} // namespace bench
