#pragma once
// Names and one-line formats of the files in the data directory.
#include "platform/ansistring.h"

#include <string_view>
#include <vector>

namespace storage {

// The working directory followed by "//DATA//", separators as they stand.
AnsiString DataDirOf(const AnsiString& workingDir);

// DataDir + "velpar" + (group + 1) + ".txt"; `group` counts from 0.
AnsiString GroupFilePath(const AnsiString& dataDir, int group);

// The names a group gets when it is created: "Velpar1" for the first group,
// "Velpar2" for the second, and so on; `count` of them, from the first.
std::vector<AnsiString> DefaultGroupNames(int count);

// NASTAV.ANO: "1 1", "0 0" and "0 1" mean what they say; anything else,
// "1 0" included, is taken as "1 0".
struct WindowOptions {
    bool stayOnTop;
    bool minimiseToTray;
};
WindowOptions ParseWindowOptions(std::string_view line);
AnsiString WindowOptionsText(bool stayOnTop, bool minimiseToTray);

// NASTAV1.ANO's first line read the lenient way: leading white space, an
// optional sign, then digits up to the first other character; no digits give
// 0. Numbers beyond the range of long long are held at its ends.
long long ParseGroupNumber(std::string_view line);

// The 0-based current group for a stored 1-based number: numbers below 1
// open the first group, numbers above the group count the last.
int CurrentGroupFor(long long number, int groupCount);

// Whether a file of DATA is the temporary copy of a save that was cut
// short: one of the program's file names, ".brevalo-" and six letters or
// digits, as the whole-file write names them. A user's own copy
// ("ALIAS.zaloha") is never one.
bool IsLeftoverOfSave(std::string_view fileName);

} // namespace storage
