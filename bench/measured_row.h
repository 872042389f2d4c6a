#pragma once
// A row measured outside the bench's own process (a probe, a real X
// server): what the table prints for it.
#include <string>
#include <vector>

namespace bench {

struct MeasuredRow {
    std::string operation, size;
    std::vector<double> values; // ms (or the unit the operation names); none: not measured
    double target = -1;         // none
    std::string failure;        // why it could not be measured
};

} // namespace bench
