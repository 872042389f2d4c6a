#pragma once
// The names that file-sync engines give the files they make in a synced
// folder: conflict copies of a file changed on two computers at once, and
// their own working files.
#include "platform/ansistring.h"

#include <optional>
#include <string_view>

namespace storage {

// The name of the file a conflict copy belongs to, or nothing when the name
// is no conflict copy:
//   Syncthing  velpar1.sync-conflict-20261225-101010-ABCDEFG.txt, ALIAS.sync-conflict-…
//   Nextcloud  velpar1 (conflicted copy 2026-12-25 101010).txt
//   Dropbox    velpar1 (Peter's conflicted copy 2026-12-25).txt
std::optional<AnsiString> ConflictCopyOf(std::string_view fileName);

} // namespace storage
