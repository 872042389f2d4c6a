// Starts like the program does in the directory given as the first argument,
// whose group 1 is small and group 2 the one under test, then works on
// group 2 as a user would, with a 10 ms timer whose lateness is the event
// loop's stall. Prints one line of numbers and ends:
//   DIR huge   open ms, open stall ms, kB resident after the open, kB
//              after searching zzqx, ka and a (results shown), search stall
//              ms, edit stall ms, lines shown, kB after the edits and a
//              search
//   DIR long   switch stall ms, search stall ms, edit stall ms, 1 when the
//              long line is still byte for byte in its file after a save
#include "app/form1.h"
#include "app/program.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "platform/text_lines.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

long long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
    return -1;
}

// The longest gap between two ticks of a 10 ms timer, less the 10 ms.
class Watchdog {
public:
    Watchdog() {
        clock_.start();
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
            worst_ = std::max(worst_, now - last_ - 10);
            last_ = now;
        });
        timer_.start(10);
    }
    void Reset() {
        worst_ = 0;
        last_ = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
    }
    // The stall so far, counting one that is still going on.
    double Worst() const { return std::max(worst_, static_cast<double>(clock_.nsecsElapsed()) / 1e6 - last_ - 10); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0, worst_ = 0;
};

// Lets the event loop run for `ms`, as a user's pause would.
void pause(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool loading(TForm1* form) {
    return form->Panel5->Caption() != platform::IntToStr(form->CheckListBox1->Items()->Count());
}

// Clicks group `group` and waits until the list shows its lines.
double openGroup(TForm1* form, int group, Watchdog& dog) {
    QElapsedTimer t;
    t.start();
    dog.Reset();
    QTimer::singleShot(0, [form, group] {
        form->ListBox2->ClearSelection();
        form->ListBox2->SetSelected(group, true);
        form->ListBox2Click(nullptr);
    });
    pause(1);
    while (form->CheckListBox1->Items()->Count() == 0 || loading(form))
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    form->CheckListBox1->Repaint();
    QApplication::processEvents();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Runs `step` from the event loop and lets it settle; the stall meanwhile.
double stallOf(Watchdog& dog, const std::function<void()>& step) {
    pause(50);
    dog.Reset();
    QTimer::singleShot(0, [&step] {
        try {
            step();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "probe: %s\n", e.what());
            _exit(4);
        }
    });
    pause(300);
    return dog.Worst();
}

void typeSearch(TForm1* form, const char* text) {
    form->Edit3->SetText(text);
    form->ListBox3->Repaint();
}

void addRecord(TForm1* form, const char* key) {
    form->Edit1->SetText(key);
    form->Edit2->SetText("zapisane pocas merania");
    form->Button1Click(nullptr);
    form->CheckListBox1->Repaint();
}

// A line's length without a copy of it, where the list can tell it so.
template <typename List> size_t lengthOf(const List* lines, int i) {
    if constexpr (requires { lines->View(i); })
        return lines->View(i).size();
    else
        return (*lines)[i].size();
}

int longestLine(TForm1* form) {
    const TStrings* lines = form->CheckListBox1->Items();
    int at = 0;
    for (int i = 1; i < lines->Count(); ++i)
        if (lengthOf(lines, i) > lengthOf(lines, at)) at = i;
    return at;
}

std::string longestInFile(const AnsiString& path) {
    std::string best;
    for (auto& l : platform::SplitLines(platform::ReadWholeFile(path)))
        if (l.size() > best.size()) best = std::move(l);
    return best;
}

void probe(TForm1* form, const std::string& mode) {
    Watchdog dog;
    pause(200);
    if (mode == "huge") {
        const double openMs = openGroup(form, 1, dog);
        const double openStall = dog.Worst();
        pause(200);
        const long long opened = residentKb();
        // From no result to the most: the resident memory after each, with
        // its results shown.
        double searchStall = 0;
        std::vector<long long> searched;
        for (const char* q : {"zzqx", "ka", "a"}) {
            searchStall = std::max(searchStall, stallOf(dog, [form, q] { typeSearch(form, q); }));
            searched.push_back(residentKb());
        }
        typeSearch(form, "");
        double editStall = stallOf(dog, [form] { addRecord(form, "Pokus"); });
        editStall = std::max(editStall, stallOf(dog, [form] {
                                 form->CheckListBox1->SetItemIndex(7);
                                 form->CheckListBox1DblClick(nullptr);
                                 form->Edit3->SetText(" Zmenene        - pocas merania");
                                 form->Button2Click(nullptr);
                             }));
        // After the saves and a search over what they wrote.
        typeSearch(form, "zzqx");
        pause(200);
        std::printf("%.1f %.1f %lld %lld %lld %lld %.1f %.1f %d %lld\n", openMs, openStall, opened, searched[0],
                    searched[1], searched[2], searchStall, editStall, form->CheckListBox1->Items()->Count(),
                    residentKb());
    } else {
        const AnsiString file = form->GroupFileName(1);
        const std::string before = longestInFile(file);
        openGroup(form, 1, dog);
        // The long line shown: chosen, the list scrolls to it.
        double switchStall = std::max(dog.Worst(), stallOf(dog, [form] {
                                          form->CheckListBox1->SetItemIndex(longestLine(form));
                                          form->CheckListBox1->Repaint();
                                      }));
        // A word only the long line holds: its result is shown at the top.
        const double searchStall = stallOf(dog, [form] { typeSearch(form, "stolick"); });
        typeSearch(form, "");
        const double editStall = stallOf(dog, [form] {
            form->CheckListBox1->SetItemIndex(longestLine(form));
            form->CheckListBox1DblClick(nullptr);
        });
        form->ReturnToSearch();
        addRecord(form, "Pokus");
        const bool intact = longestInFile(file) == before;
        std::printf("%.1f %.1f %.1f %d\n", switchStall, searchStall, editStall, intact ? 1 : 0);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: %s DIR huge|long\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[2];
    TApplication app(argc, argv);
    platform::testing::MessageSink = [](const AnsiString& m) { std::fprintf(stderr, "probe: %s\n", m.c_str()); };
    bool created = false;
    RunProgram([&](TForm1* form) {
        created = true;
        QTimer::singleShot(0, [form, mode] {
            try {
                probe(form, mode);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "probe: %s\n", e.what());
                _exit(4);
            }
            std::fflush(stdout);
            _exit(0);
        });
    });
    if (!created) return 1;
    return 3;
}
