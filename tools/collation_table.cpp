// Writes platform/collation_table.inc anew from this machine's Slovak
// collator, for when the unit tests find the built-in table out of date:
//   build/test/brevalo_collation_table > src/platform/collation_table.inc
#include "platform/collation.h"

#include <cstdio>

int main() {
    std::fputs(platform::SlovakTableSource(true).c_str(), stdout);
    return 0;
}
