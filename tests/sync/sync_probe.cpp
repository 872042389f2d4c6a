// The program, offscreen, started as a user starts it in a working
// directory (the folder that holds DATA), making one change through the
// form's handlers and ending as "Koniec" ends it; for the sync test
// (sync_test.sh), where two such programs work on two synced copies of DATA:
//   brevalo_sync_probe DIR add GROUP KEY TEXT
//   brevalo_sync_probe DIR edit GROUP OLDLINE NEWLINE
//   brevalo_sync_probe DIR delete-checked GROUP LINE...
//   brevalo_sync_probe DIR delete-group GROUP
//   brevalo_sync_probe DIR new-group NAME
//   brevalo_sync_probe DIR start
//   brevalo_sync_probe DIR delete-group-killed GROUP US
//   brevalo_sync_probe DIR --after FILE OPERATION...
// Groups are named, lines given whole, all in UTF-8. delete-group-killed
// SIGKILLs the program US microseconds after the deletion's first move
// (0: right after it), the moment a deletion is most exposed. With --after
// the program starts at once and makes its change only once FILE exists (up
// to a minute): a program that was already running when the other
// machine's changes arrived.
// Messages go to stderr as "message: TEXT" (UTF-8). Exit status: 0 done,
// 2 usage, 3 no form (the start was refused, or failed: the message
// says which), 4 the group or line named is not there, 5 FILE never came,
// 6 the change was refused for now: the group's file is still on its way.
#include "app/form1.h"
#include "app/program.h"
#include "platform/testing.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<long> killAfterFirstMove{-1}; // microseconds; -1: no kill

void KillIn(long us) {
    if (us <= 0) std::raise(SIGKILL);
    std::thread([us] {
        std::this_thread::sleep_for(std::chrono::microseconds(us));
        std::raise(SIGKILL);
    }).detach();
}

bool IsSetAsideName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return std::strncmp(slash ? slash + 1 : path, "velpar.deleted", 14) == 0;
}

int status = 0;

// SYNC_TRACE=FILE: every rename in DATA, with the keys the file holds then.
std::string traceOp;
void Trace(const char* from, const char* to) {
    static const char* file = std::getenv("SYNC_TRACE");
    if (!file || !std::strstr(to, "/DATA/")) return;
    const char* fromName = std::strrchr(from, '/') ? std::strrchr(from, '/') + 1 : from;
    std::string keys;
    if (FILE* in = std::fopen(to, "rb")) {
        char line[4096];
        while (std::fgets(line, sizeof line, in)) {
            const char* k = line + std::strspn(line, " ");
            keys += std::string(k, std::strcspn(k, " \r\n")) + ",";
            if (keys.size() > 600) break;
        }
        std::fclose(in);
    }
    if (FILE* out = std::fopen(file, "a")) {
        std::fprintf(out, "%lld %d [%s] %s -> %s : %s\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count()),
                     static_cast<int>(getpid()), traceOp.c_str(), fromName, std::strrchr(to, '/') + 1, keys.c_str());
        std::fclose(out);
    }
}

// The same file also gets what the merges decided, "note:" before it.
void TraceNote(const std::string& text) {
    static const char* file = std::getenv("SYNC_TRACE");
    if (!file) return;
    if (FILE* out = std::fopen(file, "a")) {
        std::fprintf(out, "%lld %d [%s] note: %s\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count()),
                     static_cast<int>(getpid()), traceOp.c_str(), text.c_str());
        std::fclose(out);
    }
}

// The operation stops; its message is shown like any other error.
[[noreturn]] void Missing(const std::string& what) {
    status = 4;
    throw std::runtime_error("sync probe: " + what + " is not there");
}

int GroupNamed(TForm1* f, const std::string& name) {
    TStrings* groups = f->ListBox2->Items();
    for (int i = 0; i < groups->Count(); ++i)
        if (groups->Strings(i) == platform::Cp1250(name)) return i;
    Missing("the group '" + name + "'");
}

void SelectGroup(TForm1* f, const std::string& name) {
    const int g = GroupNamed(f, name);
    f->ListBox2->ClearSelection();
    f->ListBox2->SetSelected(g, true);
    f->ListBox2Click(nullptr);
}

// The first line equal to LINE that is not yet checked.
int LineOf(TForm1* f, const std::string& line) {
    TStrings* lines = f->CheckListBox1->Items();
    for (int i = 0; i < lines->Count(); ++i)
        if (!lines->Checked(i) && lines->Strings(i) == platform::Cp1250(line)) return i;
    Missing("the line '" + line + "'");
}

void Operate(TForm1* f, const std::vector<std::string>& a) {
    const std::string& op = a[0];
    traceOp = op + (a.size() > 1 ? " " + a[1] : "");
    if (op == "add") {
        SelectGroup(f, a[1]);
        f->Edit1->SetText(platform::Cp1250(a[2]));
        f->Edit2->SetText(platform::Cp1250(a[3]));
        f->Button1Click(nullptr);
    } else if (op == "edit") {
        SelectGroup(f, a[1]);
        f->CheckListBox1->SetItemIndex(LineOf(f, a[2]));
        f->CheckListBox1DblClick(nullptr);
        f->Edit3->SetText(platform::Cp1250(a[3]));
        f->Button2Click(nullptr);
    } else if (op == "delete-checked") {
        SelectGroup(f, a[1]);
        for (std::size_t i = 2; i < a.size(); ++i) f->CheckListBox1->Items()->SetChecked(LineOf(f, a[i]), true);
        f->CheckListBox1ClickCheck(nullptr);
        f->SpeedButton4Click(nullptr);
    } else if (op == "delete-group" || op == "delete-group-killed") {
        SelectGroup(f, a[1]);
        f->SpeedButton1Click(nullptr);
        if (op == "delete-group-killed") killAfterFirstMove = std::strtol(a[2].c_str(), nullptr, 10);
        f->Button6Click(nullptr);
    } else if (op == "new-group") {
        // The new group is selected and its rename begun, as after the click.
        f->SpeedButton2Click(nullptr);
        f->BeginGroupRename();
        f->Edit3->SetText(platform::Cp1250(a[1]));
        f->Button2Click(nullptr);
    }
}

bool KnownOperation(const std::vector<std::string>& a) {
    if (a.empty()) return false;
    const std::string& op = a[0];
    const std::size_t n = a.size();
    return (op == "add" && n == 4) || (op == "edit" && n == 4) || (op == "delete-checked" && n >= 3) ||
           (op == "delete-group" && n == 2) || (op == "new-group" && n == 2) || (op == "start" && n == 1) ||
           (op == "delete-group-killed" && n == 3);
}

} // namespace

// Every rename of the program passes here: a deletion's move of a group
// file to its set-aside name arms the kill.
extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const int r = real(from, to);
    Trace(from, to);
    if (r == 0 && IsSetAsideName(to)) {
        const long us = killAfterFirstMove.exchange(-1);
        if (us >= 0) KillIn(us);
    }
    return r;
}

// Every removal of a file in DATA, with what it held, in the trace.
extern "C" int unlink(const char* path) {
    using Unlink = int (*)(const char*);
    static const auto real = reinterpret_cast<Unlink>(dlsym(RTLD_NEXT, "unlink"));
    Trace("unlink", path);
    return real(path);
}

// Runs the event loop until the file exists; false after a minute.
bool AwaitFile(const QString& path) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!QFileInfo::exists(path)) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int main(int argc, char** argv) {
    std::vector<std::string> op(argv + std::min(argc, 2), argv + argc);
    QString after;
    if (op.size() >= 2 && op[0] == "--after") {
        after = QString::fromLocal8Bit(op[1].c_str());
        op.erase(op.begin(), op.begin() + 2);
    }
    if (argc < 3 || !KnownOperation(op)) {
        std::fprintf(stderr, "usage: %s DIR OPERATION ARGUMENTS... (see the source)\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) return 2;
    TApplication app(argc, argv);
    storage::SyncTrace = TraceNote;
    platform::testing::MessageSink = [&](const AnsiString& m) {
        const QString text = platform::ToQt(m);
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
        if (text.contains(QStringLiteral("práve presúva iný počítač"))) status = 6;
    };
    bool created = false;
    RunProgram([&](TForm1* f) {
        created = true;
        // Once the window is up and the event loop runs, as after a start.
        QTimer::singleShot(0, [f, &op, &after] {
            if (!after.isEmpty() && !AwaitFile(after)) {
                std::fprintf(stderr, "sync probe: %s never came\n", after.toLocal8Bit().constData());
                status = 5;
            } else {
                platform::Dispatch([&] { Operate(f, op); });
            }
            f->Close();
        });
    });
    if (!created) {
        // The instance lock's refusal, or a start-up error: the message says which.
        std::fprintf(stderr, "sync probe: the program did not start\n");
        return 3;
    }
    return status;
}
