#pragma once
// One program at a time on a DATA folder: a lock file in the folder, and a
// local socket through which a second start asks the first to show its
// window. A lock left by a process that is gone (killed, crashed) is taken
// over.
#include "platform/ansistring.h"

#include <QString>

#include <functional>
#include <memory>

class QLockFile;
class QLocalServer;

class TInstanceLock {
public:
    explicit TInstanceLock(const AnsiString& dataDir);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // Another running program holds the folder. A folder that cannot hold a
    // lock (missing, not writable, not a folder) is held by nobody: start-up
    // then says what is wrong with it.
    bool HeldElsewhere() const { return heldElsewhere_; }
    // Asks the program that holds the folder to show its window; false when
    // it cannot be reached.
    bool AskOtherToShow() const;
    // Runs in the holding program when a second start asks.
    std::function<void()> OnShowRequested;

    static AnsiString LockName() { return "brevalo.lock"; }

private:
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    QString socketName_;
    bool heldElsewhere_ = false;
};
