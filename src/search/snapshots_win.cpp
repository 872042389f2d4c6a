// The search's change notification on Windows: ReadDirectoryChangesW on the
// data folder, read without waiting once a search. Only on a local disk;
// on a network share or where the notification breaks down, each search
// compares the stamps, as on Linux.
#include <windows.h>

#include "platform/paths_win.h"
#include "search/snapshots.h"

namespace search {

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD Changes = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE |
                          FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_CREATION;

bool onLocalDisk(const std::wstring& folder) {
    wchar_t volume[MAX_PATH + 1] = {};
    if (!::GetVolumePathNameW(folder.c_str(), volume, MAX_PATH)) return false;
    const UINT type = ::GetDriveTypeW(volume);
    return type == DRIVE_FIXED || type == DRIVE_RAMDISK;
}

} // namespace

// Whether every change of the file shows as a change of its entry in the
// folder: not a link, and no other name.
bool watchable(const AnsiString& path) {
    const std::wstring wide = platform::WidePath(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    HANDLE h = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool one = ::GetFileInformationByHandle(h, &info) && info.nNumberOfLinks == 1;
    ::CloseHandle(h);
    return one;
}

struct Snapshots::DirectoryWatch {
    HANDLE folder = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;
    OVERLAPPED overlapped{};
    alignas(DWORD) char buf[32768];

    ~DirectoryWatch() {
        if (folder != INVALID_HANDLE_VALUE) {
            ::CancelIoEx(folder, &overlapped);
            DWORD n = 0;
            ::GetOverlappedResult(folder, &overlapped, &n, TRUE); // the buffer is the system's until then
            ::CloseHandle(folder);
        }
        if (event) ::CloseHandle(event);
    }
    bool arm() {
        ::ResetEvent(event);
        overlapped = {};
        overlapped.hEvent = event;
        return ::ReadDirectoryChangesW(folder, buf, sizeof buf, FALSE, Changes, nullptr, &overlapped, nullptr) != 0;
    }
};

void Snapshots::WatchFolder(const AnsiString& folder) {
    stopWatching();
    const std::wstring wide = platform::WidePath(folder);
    if (!onLocalDisk(wide)) return;
    auto* watch = new DirectoryWatch;
    watch->folder = ::CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY, ShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    watch->event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (watch->folder == INVALID_HANDLE_VALUE || !watch->event || !watch->arm()) {
        delete watch;
        return;
    }
    directory_ = watch;
    notify_ = watch_ = 0;
    folder_ = folder;
    // What was read before the watch began may have changed unseen.
    unsettle({});
}

void Snapshots::stopWatching() {
    delete directory_;
    directory_ = nullptr;
    notify_ = watch_ = -1;
    folder_.clear();
}

void Snapshots::Refresh() {
    if (!directory_) return;
    for (;;) {
        DWORD n = 0;
        if (!::GetOverlappedResult(directory_->folder, &directory_->overlapped, &n, FALSE)) {
            if (::GetLastError() == ERROR_IO_INCOMPLETE) return; // nothing since the last look
            // The notification broke down (the folder went): back to stamps.
            unsettle({});
            stopWatching();
            return;
        }
        if (n == 0) {
            // More changes than the buffer held: any file may have changed.
            unsettle({});
        } else {
            for (DWORD at = 0;;) {
                const auto* e = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(directory_->buf + at);
                const std::wstring name(e->FileName, e->FileNameLength / sizeof(wchar_t));
                // Names ignore case here: the old program's files may be
                // VELPAR1.TXT where the program asks for velpar1.txt.
                const std::wstring prefix = platform::WidePath(folder_);
                for (auto& [path, entry] : entries_) {
                    const std::wstring wide = platform::WidePath(path);
                    if (wide.size() == prefix.size() + name.size() &&
                        ::CompareStringOrdinal(wide.c_str() + prefix.size(), static_cast<int>(name.size()),
                                               name.c_str(), static_cast<int>(name.size()), TRUE) == CSTR_EQUAL)
                        entry.settled = false;
                }
                if (e->NextEntryOffset == 0) break;
                at += e->NextEntryOffset;
            }
        }
        if (!directory_->arm()) {
            unsettle({});
            stopWatching();
            return;
        }
    }
}

} // namespace search
