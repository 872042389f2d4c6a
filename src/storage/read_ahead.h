#pragma once
// The current group's file read and put in the list order on a thread of its
// own, from the program's first moment: the application object and the
// form's controls keep the program's thread busy meanwhile, and a large group
// in no order takes as long to sort. It only reads. Start-up takes the lines
// where they are those of the very file it loads, unchanged since the read
// (it may first have put right interrupted work or merged a synced copy into
// that file); otherwise it reads the file as usual.
#include "platform/ansistring.h"
#include "storage/data_folder.h"

#include <atomic>
#include <optional>
#include <thread>

namespace storage {

class ReadAhead {
public:
    // Starts reading for a program started in `workingDir`. It is the one
    // start-up takes from until it ends.
    explicit ReadAhead(const AnsiString& workingDir);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Waits for the reading to end, keeping what it read.
    void Finish();
    // Nothing more is read or sorted; waits only for the step under way (a
    // second start that is refused does not sort a group for nothing).
    void Cancel();
    // The same for the one running, if any.
    static void CancelRunning();

    // The read of `path` made ahead, once the reading has ended, from the
    // one running (and once: a second call gets nothing); nothing where none
    // runs or it read another file or none.
    static std::optional<DataFolder::Loaded> Take(const AnsiString& path);

    // The current group's file, worked out from DATA's files as start-up
    // does before it changes anything: NASTAV1.ANO's number within the
    // groups ALIAS names (at least one).
    static AnsiString CurrentGroupFile(const DataFolder& data);

private:
    void run(const AnsiString& workingDir);
    std::atomic<bool> cancelled_{false};
    AnsiString path_;
    std::optional<DataFolder::Loaded> read_;
    std::thread thread_;
};

} // namespace storage
