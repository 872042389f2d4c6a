#pragma once
// Generated data directories: groups of records in the files the program
// reads, each group already in the program's sort order.
#include "platform/ansistring.h"

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace bench {

// Sorted record lines of one generated group; the same (lines, group) gives
// the same lines on every run, so results compare between runs.
const std::vector<AnsiString>& GroupLines(int lines, int group);

// How the generated group files hold their lines: in the program's order,
// as it writes them, or in random order, as another program or an import
// may leave them.
enum class Order { Sorted, Random };

// A temporary working directory with DATA/ holding `groups` groups of
// `lines` records each, group 1 current. Removed with the object.
class DataDir {
public:
    DataDir(int groups, int lines, Order order = Order::Sorted);
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;

    // The working directory to start the program in (DATA/ is inside it).
    QString Path() const { return dir_.path(); }
    bool Valid() const { return dir_.isValid(); }

private:
    QTemporaryDir dir_;
};

} // namespace bench
