#pragma once
// One program at a time on a DATA folder. The program holds a lock of the
// operating system (flock) on DATA/brevalo.lock for as long as it runs; the
// system lets go of it when the process ends, however it ends, so no lock is
// ever stale and what the file holds never matters. A local socket in a
// folder only this user can enter lets a second start ask the first to show
// its window.
#include "platform/ansistring.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QLocalServer;

class TInstanceLock {
public:
    explicit TInstanceLock(const AnsiString& dataDir);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // Another running program holds the folder. A folder that cannot hold a
    // lock (cannot be made, not a folder, neither a lock file nor ALIAS can
    // be opened) is held by nobody: start-up then says what is wrong with it.
    bool HeldElsewhere() const { return heldElsewhere_; }
    // Opens the socket through which a second start asks to show the
    // window. Held apart from the lock, so the program can open it once its
    // window has painted; nothing where the lock is not held here.
    void Listen();
    // Asks the program that holds the folder to show its window; false when
    // it cannot be reached within two seconds.
    bool AskOtherToShow() const;
    // Runs in the holding program when a second start asks.
    std::function<void()> OnShowRequested;

    static AnsiString LockName() { return "brevalo.lock"; }

    // The socket's full path, named after DATA's real path; empty when the
    // user has no private folder for it.
    AnsiString SocketPath() const;
    // The user's private folder for the socket: $XDG_RUNTIME_DIR when it is
    // a folder of the user's with mode 0700, else one made for it in the
    // temporary folder or the user's cache. Empty when none is safe.
    static AnsiString SocketFolder();

private:
    std::vector<int> held_; // open, locked descriptors, closed at the end
#ifdef _WIN32
    std::unique_ptr<QLocalServer> server_;
#else
    // The listening Unix socket and what connected to it: the system's own
    // calls, so the program needs no Qt Network (its libraries cost every
    // start time to load).
    struct Listener;
    std::unique_ptr<Listener> server_;
#endif
    QString socketPath_;
    bool heldElsewhere_ = false;
};
