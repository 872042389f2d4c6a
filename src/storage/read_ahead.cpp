#include "storage/read_ahead.h"

#include "platform/exceptions.h"
#include "platform/text_lines.h"
#include "storage/data_files.h"

#include <mutex>

namespace storage {

namespace {

// The one running, which start-up takes from.
std::mutex runningMutex;
ReadAhead* running = nullptr;

} // namespace

ReadAhead::ReadAhead(const AnsiString& workingDir) {
    {
        const std::lock_guard<std::mutex> lock(runningMutex);
        if (!running) running = this;
    }
    thread_ = std::thread([this, workingDir] { run(workingDir); });
}

ReadAhead::~ReadAhead() {
    Cancel();
    const std::lock_guard<std::mutex> lock(runningMutex);
    if (running == this) running = nullptr;
}

void ReadAhead::Finish() {
    if (thread_.joinable()) thread_.join();
}

void ReadAhead::Cancel() {
    cancelled_ = true;
    Finish();
}

void ReadAhead::CancelRunning() {
    const std::lock_guard<std::mutex> lock(runningMutex);
    if (running) running->Cancel();
}

AnsiString ReadAhead::CurrentGroupFile(const DataFolder& data) {
    const auto lineCount = [&](const AnsiString& path) { return platform::LineViews(data.Read(path).bytes).size(); };
    int groups = 0;
    try {
        groups = static_cast<int>(lineCount(data.Alias()));
    } catch (const EFileError&) {
    }
    // No names: every file from velpar1.txt on, as far as they follow one
    // another, is a group.
    if (groups == 0)
        while (data.Exists(data.GroupFile(groups))) ++groups;
    long long number = 0;
    try {
        const platform::FileContent index = data.Read(data.GroupIndex());
        const std::vector<std::string_view> lines = platform::LineViews(index.bytes);
        number = ParseGroupNumber(lines.empty() ? std::string_view() : lines[0]);
    } catch (const EFileError&) {
    }
    return data.GroupFile(CurrentGroupFor(number, groups));
}

void ReadAhead::run(const AnsiString& workingDir) {
    try {
        // A folder of its own: this one only reads, and remembers nothing.
        DataFolder data;
        data.Open(DataDirOf(workingDir));
        const AnsiString path = CurrentGroupFile(data);
        if (cancelled_) return;
        DataFolder::Loaded read = data.ReadAhead(path, DataFolder::StateFolderFor(data.Dir()));
        if (cancelled_ || read.missing || !read.bytes) return;
        // In the main list's order, as start-up would sort it.
        read.lines = platform::SharedLines::Of(read.bytes);
        if (cancelled_) return;
        platform::SortLines(read.lines.lines);
        path_ = path;
        read_ = std::move(read);
    } catch (const std::exception&) {
        // Start-up reads the file itself and says what is wrong with it.
    }
}

std::optional<DataFolder::Loaded> ReadAhead::Take(const AnsiString& path) {
    const std::lock_guard<std::mutex> lock(runningMutex);
    if (!running) return std::nullopt;
    ReadAhead* ahead = running;
    running = nullptr;
    ahead->Finish();
    if (!ahead->read_ || ahead->path_ != path) return std::nullopt;
    std::optional<DataFolder::Loaded> out = std::move(ahead->read_);
    ahead->read_.reset();
    return out;
}

} // namespace storage
