// Times the form's heavy paths on generated data and prints a table of the
// median and 95th percentile against the time each should stay within.
//
//   brevalo_bench [--quick] [--only NAME] [--runs N] [--against PROBE]
//   NAME: show|add|merged|marking|groups|edit|search|letters|print|import|memory|idle|startup|huge|xstart|xkeys
//   --runs N         N runs of the slow operations (the start-up rows among them)
//   --against PROBE  the start-up X rows also start PROBE (another build's
//                    brevalo_startup_probe), round by round with the others
#include "app/form1.h"
#include "bench_data.h"
#include "huge_rows.h"
#include "platform/components.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "platform/text_lines.h"
#include "search/fold.h"
#include "search/snapshots.h"
#include "view_rows.h"
#include "x_rows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// main builds the quick set by position as Repeats{1, 7, 5}, so the order of these fields matters.
struct Repeats {
    int warmups = 2;
    int fast = 25; // operations of a few milliseconds
    int slow = 15; // operations of a tenth of a second and more
};

// One line of the final table. A negative target means that none is set, and a failure text that
// is not empty makes printTable show it in place of the numbers.
struct Row {
    std::string operation;
    std::string size;
    double median = 0;
    double p95 = 0;
    double target = -1;  // none
    std::string failure; // the measurement could not be taken
};

// Filled by record and fail in the order of the measurements and printed in that order. Two
// benchmarks come back to a row to set its target once a reference has been timed; they keep its
// index, as push_back may move the elements.
std::vector<Row> rows;

// A comma goes in where the digits still to come are a multiple of three: 1234567 has six left at
// index 1 and three at index 4, which gives 1,234,567. Meant for numbers from zero up, because a
// minus sign would be counted as a digit.
std::string withCommas(long long n) {
    const std::string digits = std::to_string(n);
    std::string s;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
        s += digits[i];
    }
    return s;
}

std::string linesText(int lines) { return withCommas(lines) + " lines"; }

// Takes the samples by value because it sorts them; callers that are done with theirs move them
// in. An empty set becomes a failed row, so the indexing below has at least one sample to work on.
void record(const std::string& op, const std::string& size, std::vector<double> ms, double target) {
    Row r{op, size, 0, 0, target, {}};
    if (ms.empty()) {
        r.failure = "no result";
    } else {
        std::sort(ms.begin(), ms.end());
        const size_t n = ms.size();
        // With 25 samples this is the thirteenth, ms[12]; with an even count it is the mean of the
        // middle two.
        r.median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
        // Nearest rank: the smallest sample with 95 % of the samples at or below it.
        const size_t rank = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(n)));
        // For 25 samples the rank is ceil(23.75) = 24, so one slower sample is left out. For 15, 7
        // or 5 samples the rank equals the count and p95 is simply the slowest run.
        r.p95 = ms[std::max<size_t>(rank, 1) - 1];
    }
    rows.push_back(r);
}

// Returns void like the benchmarks, so that they can report and leave in one statement, "return
// fail(...)".
void fail(const std::string& op, const std::string& size, const std::string& why, double target) {
    Row r{op, size, 0, 0, target, why};
    rows.push_back(r);
}

// Runs `once` warm-up times unrecorded, then `runs` times; each call returns
// the milliseconds of one operation.
std::vector<double> repeat(int warmups, int runs, const std::function<double()>& once) {
    // Only the time of a warm-up is dropped. Whatever the callable changes outside itself stays,
    // so counters and ok flags in the benchmarks cover warm-ups as well.
    for (int i = 0; i < warmups; ++i) once();
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) ms.push_back(once());
    return ms;
}

using Clock = std::chrono::steady_clock;

// Based on the steady clock, so a change of the system time during a run does not distort the
// result.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void progress(const std::string& what) { std::fprintf(stderr, "  %s\n", what.c_str()); }

// The form started in a data directory, as the program starts in its
// working directory; deleted before the directory goes away.
class OpenForm {
public:
    // The working directory is switched before the form is created, so that relative paths lead
    // into the generated data from the form's first step on. Events are processed before the
    // constructor returns, which keeps the first showing out of the later timings.
    explicit OpenForm(const bench::DataDir& dir) : home_(QDir::currentPath()) {
        QDir::setCurrent(dir.Path());
        form = new TForm1(nullptr);
        form->Show();
        QApplication::processEvents();
    }
    // The working directory goes back last, so the form is still deleted inside its data
    // directory. Without the way back the process would stand in a directory that DataDir is about
    // to remove.
    ~OpenForm() {
        delete form;
        QApplication::processEvents();
        QDir::setCurrent(home_);
    }
    OpenForm(const OpenForm&) = delete;
    OpenForm& operator=(const OpenForm&) = delete;

    // What the user waits for after a click: the main list drawn anew.
    void Repaint() {
        form->CheckListBox1->Repaint();
        QApplication::processEvents();
    }

    TForm1* form;

private:
    QString home_;
};

int shownLines(const OpenForm& f) { return f.form->CheckListBox1->Items()->Count(); }

std::string sizeText(int lines, bench::Order order) {
    return linesText(lines) + (order == bench::Order::Random ? " random" : "");
}

void benchShowGroup(const Repeats& rep, int lines, double target, bench::Order order = bench::Order::Sorted) {
    const std::string size = sizeText(lines, order);
    progress("show group, " + size);
    bench::DataDir dir(2, lines, order);
    if (!dir.Valid()) return fail("show group", size, "no temporary directory", target);
    OpenForm f(dir);
    TForm1* form = f.form;
    // Item 0 is the group that DataDir makes current, so starting at 1 makes the first click a
    // real change. After that next goes 0, 1, 0, and each run switches to the other group.
    int next = 1;
    bool ok = true;
    auto ms = repeat(rep.warmups, rep.fast, [&] {
        const auto start = Clock::now();
        form->ListBox2->ClearSelection();
        form->ListBox2->SetSelected(next, true);
        form->ListBox2Click(nullptr);
        f.Repaint();
        const double t = msSince(start);
        // Checked after the time is taken, so the check costs the result nothing. One wrong count
        // in any run, warm-ups included, spoils the whole row.
        ok = ok && shownLines(f) == lines;
        next = 1 - next;
        return t;
    });
    if (!ok) return fail("show group", size, "wrong line count shown", target);
    record("show group", size, std::move(ms), target);
}

void benchAddRecord(const Repeats& rep, int lines, double target) {
    const std::string size = linesText(lines);
    progress("add record, " + size);
    bench::DataDir dir(2, lines);
    if (!dir.Valid()) return fail("add record", size, "no temporary directory", target);
    OpenForm f(dir);
    TForm1* form = f.form;
    // Keys from the generated records, so that each lands somewhere else in the list.
    const auto& sample = bench::GroupLines(lines, 2);
    int added = 0;
    auto ms = repeat(rep.warmups, rep.fast, [&] {
        // Steps through the sorted sample in strides of 7919, wrapping at its end. With 10,000
        // lines the indices are 0, 7919, 5838 and so on, so neighbouring runs insert far apart.
        const AnsiString& line = sample[static_cast<size_t>(added) * 7919 % sample.size()];
        AnsiString key = line.substr(1, 15);
        // Cuts the trailing spaces. If there is nothing but spaces, find_last_not_of gives npos,
        // npos + 1 wraps to 0, and the key becomes empty.
        key.erase(key.find_last_not_of(' ') + 1);
        const auto start = Clock::now();
        form->Edit1->SetText(key);
        form->Edit2->SetText("some text");
        form->Button1Click(nullptr);
        f.Repaint();
        const double t = msSince(start);
        ++added;
        return t;
    });
    // added counts warm-ups too, since their records stay in the list. One check at the end is
    // enough here, as the list only grows by one with each run.
    if (shownLines(f) != lines + added) return fail("add record", size, "wrong line count after adding", target);
    record("add record", size, std::move(ms), target);
}

void benchMergedView(const Repeats& rep, int groups, int lines, double target) {
    const std::string size = std::to_string(groups) + " x " + linesText(lines);
    progress("merged view, " + size);
    bench::DataDir dir(groups, lines);
    if (!dir.Valid()) return fail("merged view", size, "no temporary directory", target);
    OpenForm f(dir);
    TForm1* form = f.form;
    bool ok = true;
    auto ms = repeat(rep.warmups, rep.slow, [&] {
        const auto start = Clock::now();
        // The selection is cleared and built up again inside the timed part, so each run covers
        // choosing the groups, the merge and the drawing.
        form->ListBox2->ClearSelection();
        for (int g = 0; g < groups; ++g) form->ListBox2->SetSelected(g, true);
        form->ListBox2Click(nullptr);
        f.Repaint();
        const double t = msSince(start);
        ok = ok && shownLines(f) == groups * lines;
        return t;
    });
    if (!ok) return fail("merged view", size, "wrong line count shown", target);
    record("merged view", size, std::move(ms), target);
}

void benchCheckAll(const Repeats& rep, int lines, double target) {
    const std::string size = linesText(lines);
    progress("check all, " + size);
    bench::DataDir dir(1, lines);
    if (!dir.Valid()) return fail("check all", size, "no temporary directory", target);
    OpenForm f(dir);
    TForm1* form = f.form;
    bool ok = true;
    auto ms = repeat(rep.warmups, rep.fast, [&] {
        const auto start = Clock::now();
        form->SpeedButton7Click(nullptr);
        f.Repaint();
        const double t = msSince(start);
        // Nothing is unchecked between runs, so from the second run on the click starts with every
        // line checked and has to leave it that way for the row to count.
        ok = ok && form->MarkedCount == lines;
        return t;
    });
    if (!ok) return fail("check all", size, "not every line checked", target);
    record("check all", size, std::move(ms), target);
}

// Half the lines checked, every other one, and deleted; the group file is
// written back before each run.
void benchDeleteChecked(const Repeats& rep, int lines, double target) {
    const std::string size = withCommas(lines / 2) + " of " + withCommas(lines);
    progress("delete checked, " + size);
    bench::DataDir dir(1, lines);
    if (!dir.Valid()) return fail("del checked", size, "no temporary directory", target);
    OpenForm f(dir);
    TForm1* form = f.form;
    const std::string file = platform::JoinLines(bench::GroupLines(lines, 1));
    bool ok = true;
    auto ms = repeat(rep.warmups, rep.fast, [&] {
        // Each run deletes half the records, so the file and the view are put back first. This all
        // happens before the clock starts, and the repaint before the clock keeps the drawing of
        // the check marks out of the result.
        platform::ReplaceWholeFile(form->CurrentGroupFile, file);
        form->ShowSelectedGroups();
        TStrings* items = form->CheckListBox1->Items();
        for (int i = 0; i < items->Count(); i += 2) items->SetChecked(i, true);
        f.Repaint();
        const auto start = Clock::now();
        form->SpeedButton4Click(nullptr);
        f.Repaint();
        const double t = msSince(start);
        // Checking the even indices takes the larger half when the count is odd: of 5 lines, 0, 2
        // and 4 go and 5 / 2 = 2 remain.
        ok = ok && items->Count() == lines / 2;
        return t;
    });
    if (!ok) return fail("del checked", size, "wrong line count left", target);
    record("del checked", size, std::move(ms), target);
}

// The first of many groups deleted: every later file is renamed.
void benchDeleteFirstGroup(const Repeats& rep, int groups, double target) {
    const std::string size = "1st of " + withCommas(groups) + " groups";
    progress("delete group, " + size);
    bool ok = true;
    auto ms = repeat(rep.warmups, rep.slow, [&] {
        // Directory and form are made anew for each run, because the deletion renames files
        // throughout the directory. Both are torn down after t has been taken, so only the click
        // on Button6 and the repaint are measured.
        bench::DataDir dir(groups, 10);
        // A lambda run by repeat cannot fail the row itself, so a negative time serves as the mark
        // that is looked for after the runs.
        if (!dir.Valid()) return -1.0;
        OpenForm f(dir);
        TForm1* form = f.form;
        form->ListBox2->ClearSelection();
        form->ListBox2->SetSelected(0, true);
        // This click is preparation and stays outside the timing; the deletion itself comes with
        // Button6Click below.
        form->SpeedButton1Click(nullptr);
        const auto start = Clock::now();
        form->Button6Click(nullptr);
        f.Repaint();
        const double t = msSince(start);
        ok = ok && form->ListBox2->Items()->Count() == groups - 1;
        return t;
    });
    if (!ok || std::any_of(ms.begin(), ms.end(), [](double t) { return t < 0; }))
        return fail("del group", size, "the group was not deleted", target);
    record("del group", size, std::move(ms), target);
}

void benchCommitEdit(const Repeats& rep, int lines, double target) {
    const std::string size = linesText(lines);
    progress("commit edit, " + size);
    bench::DataDir dir(1, lines);
    if (!dir.Valid()) return fail("commit edit", size, "no temporary directory", target);
    OpenForm f(dir);
    TForm1* form = f.form;
    int round = 0;
    bool ok = true;
    auto ms = repeat(rep.warmups, rep.fast, [&] {
        // Strides of 7919 spread the edited lines over the list: with 100,000 lines the runs take
        // 0, 7919, 15838 and so on.
        const int line = (round++ * 7919) % lines;
        form->CheckListBox1->SetItemIndex(line);
        form->CheckListBox1DblClick(nullptr);
        AnsiString text = form->Edit3->Text();
        // The last byte is switched between x and y, so the new text always differs from the old
        // one. An unchanged text would let the comparison below pass even if nothing had been
        // written. The line must not be empty, since back() needs a last byte.
        text.back() = text.back() == 'x' ? 'y' : 'x';
        form->Edit3->SetText(text);
        const auto start = Clock::now();
        form->Button2Click(nullptr);
        f.Repaint();
        const double t = msSince(start);
        ok = ok && form->CheckListBox1->Items()->Strings(line) == text;
        return t;
    });
    if (!ok) return fail("commit edit", size, "the line was not replaced", target);
    record("commit edit", size, std::move(ms), target);
}

// Reads the clock by its system name because the number is compared with one printed by another
// process; CLOCK_MONOTONIC runs from the same origin for all processes of the machine.
long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// One run of the probe in `dir` with `extra` arguments: the number it
// prints, or false with `why` set; `started` is CLOCK_MONOTONIC in ns just
// before the spawn.
bool probeOnce(const std::string& probe, const std::string& dir, const std::vector<std::string>& extra,
               const std::vector<char*>& env, int timeoutSeconds, long long& started, double& value, std::string& why) {
    // Its output and its complaints through pipes: the complaints (Qt's notes
    // about the environment) are shown only when the start went wrong.
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        why = "pipe failed";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on the standard descriptors lose the close-on-exec flag, while the pipe ends
    // themselves keep it. The probe therefore holds just its stdout and stderr and no stray copy
    // of either pipe.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(probe.c_str()), const_cast<char*>(dir.c_str())};
    for (const auto& a : extra) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    // Taken right before the spawn, so the time to create the process and load the probe counts as
    // part of the start.
    started = monotonicNs();
    const int rc = posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The write ends must be closed here. As long as this process held them open, the reads below
    // would never see the end of the output and the loop would run into its timeout.
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        close(out[0]);
        close(err[0]);
        why = std::string("cannot start the probe: ") + std::strerror(rc);
        return false;
    }

    // Both pipes are drained side by side. Reading one to its end first could block the probe on
    // the other once that pipe is full.
    std::string text[2];
    bool open[2] = {true, true};
    bool timedOut = false;
    while (open[0] || open[1]) {
        // A descriptor of -1 is skipped by poll, which takes a finished pipe out of the wait. The
        // timeout starts anew with each call, so it limits the silence between two outputs rather
        // than the whole run.
        pollfd p[2] = {{open[0] ? out[0] : -1, POLLIN, 0}, {open[1] ? err[0] : -1, POLLIN, 0}};
        const int n = poll(p, 2, timeoutSeconds * 1000);
        if (n == 0) {
            timedOut = true;
            break;
        }
        // A wait broken off, for instance by a signal, is simply begun again.
        if (n < 0) continue;
        for (int k = 0; k < 2; ++k) {
            // Any event counts, not just POLLIN: when the probe exits, poll may report only a
            // hang-up, and the read that then returns 0 is what closes this side.
            if (!open[k] || p[k].revents == 0) continue;
            char buf[512];
            const ssize_t got = read(p[k].fd, buf, sizeof buf);
            if (got <= 0)
                open[k] = false;
            else
                text[k].append(buf, static_cast<size_t>(got));
        }
    }
    close(out[0]);
    close(err[0]);
    // Has to come before waitpid, which would otherwise wait for as long as the silent probe
    // lives. The wait follows in both cases, so no zombie process is left behind.
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);

    char* end = nullptr;
    // strtod leaves end at the start of the text when it finds no number, and the test below takes
    // that for a missing answer. value is written on failure as well, so callers may use it only
    // after a true result.
    value = std::strtod(text[0].c_str(), &end);
    if (timedOut || end == text[0].c_str() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = timedOut ? "probe gave no answer within " + std::to_string(timeoutSeconds) + " s"
                       : "probe ended without an answer (status " + std::to_string(status) + ")";
        std::fprintf(stderr, "%s", text[1].c_str());
        return false;
    }
    return true;
}

std::string probePath() {
    return QFile::encodeName(QCoreApplication::applicationDirPath() + "/brevalo_startup_probe").toStdString();
}

// The bench's own environment, with the probe drawing off screen.
struct ProbeEnvironment {
    std::vector<std::string> vars;
    std::vector<char*> env;
    ProbeEnvironment() {
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) vars.emplace_back(*e);
        vars.emplace_back("QT_QPA_PLATFORM=offscreen");
        // Done only once vars is complete: a later emplace_back could move the strings and leave
        // the pointers collected here dangling.
        for (auto& v : vars) env.push_back(v.data());
        env.push_back(nullptr);
    }
};

// Milliseconds from just before the spawn to the first paint.
double startOnce(const std::string& probe, const std::string& dir, const std::vector<char*>& env, std::string& why) {
    long long started = 0;
    double painted = 0;
    if (!probeOnce(probe, dir, {}, env, 30, started, painted, why)) return -1;
    // The probe prints a point in time on the clock of monotonicNs, so the difference is the
    // duration in nanoseconds, and 1e6 of them make a millisecond.
    return (painted - static_cast<double>(started)) / 1e6;
}

void benchStartUp(const Repeats& rep, int lines, double target, bench::Order order = bench::Order::Sorted) {
    const std::string size = sizeText(lines, order);
    progress("start-up, " + size);
    const std::string probe = probePath();
    // Asked before any data is generated, since writing the large groups would be wasted without a
    // probe to run.
    if (access(probe.c_str(), X_OK) != 0) return fail("start-up", size, "probe not found next to the bench", target);
    bench::DataDir dir(2, lines, order);
    if (!dir.Valid()) return fail("start-up", size, "no temporary directory", target);
    const std::string where = QFile::encodeName(dir.Path()).toStdString();
    ProbeEnvironment pe;
    std::string why;
    // why is shared by all runs and is not cleared in between. One failed start, even a warm-up,
    // thus fails the row, and the -1 it returned never reaches the statistics.
    auto ms = repeat(rep.warmups, rep.slow, [&] { return startOnce(probe, where, pe.env, why); });
    if (!why.empty()) return fail("start-up", size, why, target);
    record("start-up", size, std::move(ms), target);
}

// "Tlačiť všetko" up to the open print dialog: the listing built and the
// preview shown; the dialog is answered with cancel at once.
void benchPreview(const Repeats& rep, int groups, int lines, double target) {
    const std::string size = linesText(groups * lines) + " listing";
    progress("preview, " + size);
    bench::DataDir dir(groups, lines);
    if (!dir.Valid()) return fail("preview", size, "no temporary directory", target);
    OpenForm f(dir);
    TForm1* form = f.form;
    // Set at the click and read inside the dialog's answer, which is why both lambdas share it.
    // The time stops in there, before the dialog is cancelled, so whatever the click does
    // afterwards is left out.
    Clock::time_point start;
    double shownAfter = -1;
    platform::testing::AnswerPrintDialog([&](QPrinter&) {
        form->RichEdit1->Repaint();
        QApplication::processEvents();
        shownAfter = msSince(start);
        return false;
    });
    bool ok = true;
    auto ms = repeat(rep.warmups, rep.slow, [&] {
        start = Clock::now();
        form->SpeedButton3Click(nullptr);
        // Each group is expected to take three lines more than it has records: 2 groups of 50,000
        // make 2 * 50,003 = 100,006 lines.
        ok = ok && form->RichEdit1->Lines()->Count() == groups * (lines + 3);
        return shownAfter;
    });
    // The answer set above refers to locals of this function, so it has to be withdrawn before
    // they go out of scope.
    platform::testing::AnswerPrintDialog(nullptr);
    if (!ok) return fail("preview", size, "wrong listing", target);
    record("preview", size, std::move(ms), target);
}

// Files written a moment ago are read again at every search until their
// last change lies two seconds back (a change within the same tick of the
// file system's clock would not show); the user's files are older.
void letDataSettle(Clock::time_point written) {
    // Counted from the moment the files were written, so time already spent on opening the form is
    // not waited for again. The 200 ms beyond two seconds are a margin.
    const auto until = written + std::chrono::milliseconds(2200);
    while (Clock::now() < until) QThread::msleep(50);
}

// A text file for import: record lines in random order, as another program
// writes them, and in UTF-8, so every line passes the conversion.
std::string importFile(int lines) {
    // A copy, because the cached group has to stay sorted. Group 7 comes from another seed than
    // group 1, into which benchImportLines imports, so the two do not hold the same lines.
    std::vector<AnsiString> body = bench::GroupLines(lines, 7);
    std::shuffle(body.begin(), body.end(), std::mt19937(7));
    const QString text = platform::ToQt(platform::JoinLines(body));
    return text.toUtf8().toStdString();
}

// Enters import mode with the browser at the data directory's folder and the
// file `name` chosen there; true when the file is listed.
bool chooseImportFile(TForm1* form, const bench::DataDir& dir, const AnsiString& name) {
    if (!form->ImportMode) form->SpeedButton10Click(nullptr);
    form->FileListBox1->SetMask("*.*");
    form->FileListBox1->SetDirectory(QFile::encodeName(dir.Path()).toStdString());
    for (int i = 0; i < form->FileListBox1->Count(); ++i) {
        if (form->FileListBox1->Name(i) != name) continue;
        form->FileListBox1->SetItemIndex(i);
        return true;
    }
    return false;
}

// Choosing a file of `lines` lines in the browser until the main list shows it.
void benchImportLoad(const Repeats& rep, int lines, double target) {
    const std::string size = linesText(lines) + ", UTF-8";
    progress("load for import, " + size);
    // The group in the data directory plays no part in this measurement, so it is kept small; the
    // lines that count are in big.txt.
    bench::DataDir dir(1, 100);
    if (!dir.Valid()) return fail("import load", size, "no temporary directory", target);
    platform::ReplaceWholeFile(QFile::encodeName(dir.Path() + "/big.txt").toStdString(), importFile(lines));
    OpenForm f(dir);
    TForm1* form = f.form;
    if (!chooseImportFile(form, dir, "big.txt")) return fail("import load", size, "file not listed", target);
    bool ok = true;
    // One warm-up whatever rep says, since a single run already handles the whole large file.
    auto ms = repeat(1, rep.slow, [&] {
        const auto start = Clock::now();
        form->FileListBox1Click(nullptr);
        f.Repaint();
        const double t = msSince(start);
        ok = ok && shownLines(f) == lines;
        return t;
    });
    if (!ok) return fail("import load", size, "not every line shown", target);
    record("import load", size, std::move(ms), target);

    // The same file converted and sorted by the system's tools, as the
    // reference: the load may take at most twice its median.
    const std::string file = QFile::encodeName(dir.Path() + "/big.txt").toStdString();
    // The path arrives as $1, after "sh" has filled $0 in the argument list below. It is never
    // pasted into the script, so spaces or quotes in it need no escaping.
    const std::string script = "iconv -f UTF-8 -t CP1250 \"$1\" | LC_ALL=C sort >/dev/null";
    bool ran = true;
    auto theirs = repeat(1, rep.slow, [&] {
        std::vector<char*> argv{const_cast<char*>("/bin/sh"),      const_cast<char*>("-c"),
                                const_cast<char*>(script.c_str()), const_cast<char*>("sh"),
                                const_cast<char*>(file.c_str()),   nullptr};
        pid_t pid = 0;
        const auto start = Clock::now();
        const int rc = posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ);
        int status = 0;
        if (rc == 0) waitpid(pid, &status, 0);
        ran = ran && rc == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return msSince(start);
    });
    if (!ran) return fail("iconv | sort", size, "iconv or sort did not run", -1);
    // The row recorded just before belongs to the load. Its index is noted before the reference
    // adds a row of its own; the target passed in stays in force if the reference fails.
    const size_t loadRow = rows.size() - 1;
    record("iconv | sort", size, std::move(theirs), -1);
    rows[loadRow].target = 2 * rows.back().median;
}

// `marked` checked lines of a file imported into a group of `lines` lines;
// the group file is written back before each run.
void benchImportLines(const Repeats& rep, int marked, int lines, double target) {
    const std::string size = withCommas(marked) + " into " + withCommas(lines);
    progress("import, " + size);
    bench::DataDir dir(1, lines);
    if (!dir.Valid()) return fail("import", size, "no temporary directory", target);
    platform::ReplaceWholeFile(QFile::encodeName(dir.Path() + "/part.txt").toStdString(), importFile(marked));
    OpenForm f(dir);
    TForm1* form = f.form;
    const std::string group = platform::JoinLines(bench::GroupLines(lines, 1));
    if (!chooseImportFile(form, dir, "part.txt")) return fail("import", size, "file not listed", target);
    form->FileListBox1Click(nullptr);
    bool ok = true;
    auto ms = repeat(rep.warmups, rep.fast, [&] {
        // Restores the group before the clock starts, so every run imports into a file of the same
        // size and not into one grown by the runs before it.
        platform::ReplaceWholeFile(form->GroupFileName(0), group);
        form->SpeedButton7Click(nullptr);
        f.Repaint();
        const auto start = Clock::now();
        form->SpeedButton11Click(nullptr);
        f.Repaint();
        const double t = msSince(start);
        // Shows that the import added something, not that every line arrived. The file is read
        // after t is taken, so this does not count.
        ok = ok && platform::ReadWholeFile(form->GroupFileName(0)).size() > group.size();
        return t;
    });
    if (!ok) return fail("import", size, "nothing imported", target);
    record("import", size, std::move(ms), target);
}

std::string scaleText(int groups, int lines) {
    // Widened before the multiplication, so the product is formed in long long. 2000 groups of 500
    // lines read "1,000,000 in 2,000".
    return withCommas(static_cast<long long>(groups) * lines) + " in " + withCommas(groups);
}

// Search texts that occur in the data: the beginnings of some records' keys.
std::vector<AnsiString> queriesFor(int lines, int groups, int count) {
    std::vector<AnsiString> out;
    for (int i = 0; i < count; ++i) {
        // Both strides wrap, over the groups and over the lines, and group numbers start at 1 as
        // in DataDir. With 500 groups, i = 14 gives 1 + 518 % 500 = 19. The data comes from the
        // same cache that filled the directory, so the texts do occur in it.
        const auto& group = bench::GroupLines(lines, 1 + (i * 37) % groups);
        const AnsiString& line = group[static_cast<size_t>(i * 7919) % group.size()];
        AnsiString key = line.substr(1, 5);
        key.erase(key.find_last_not_of(' ') + 1);
        // Keys that are empty after trimming are left out, so the result may be shorter than
        // count.
        if (!key.empty()) out.push_back(key);
    }
    return out;
}

// Letters typed into the edit line, each timed from the key press to the
// result list drawn; sorted by the length of the search text they make.
void benchKeystrokes(const Repeats& rep, int groups, int lines, double targetOne, double targetLonger,
                     bool oneRowOnly) {
    const std::string size = scaleText(groups, lines);
    progress("keystrokes, " + size);
    bench::DataDir dir(groups, lines);
    const auto written = Clock::now();
    if (!dir.Valid()) return fail("keystroke", size, "no temporary directory", targetLonger);
    OpenForm f(dir);
    TForm1* form = f.form;
    letDataSettle(written);
    QWidget* edit = form->Edit3->Widget();
    form->Edit3->SetFocus();
    std::vector<double> one, two, longer, all;
    // 25 fast runs give 16 words and the quick 7 give 7; the first rep.warmups of them are typed
    // but not recorded.
    const auto words = queriesFor(lines, groups, rep.fast / 2 + 4);
    for (size_t w = 0; w < words.size(); ++w) {
        const bool warmup = w < static_cast<size_t>(rep.warmups);
        // Emptied before the first key of each word, outside the timing, so that i + 1 really is
        // the length of the search text after each letter.
        form->Edit3->SetText("");
        for (size_t i = 0; i < words[w].size(); ++i) {
            const QString text = platform::ToQt(words[w].substr(i, 1));
            const auto start = Clock::now();
            // The key code is the same for every letter; the character to be typed travels in the
            // event's text.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text);
            QApplication::sendEvent(edit, &release);
            form->ListBox3->Repaint();
            QApplication::processEvents();
            const double t = msSince(start);
            if (warmup) continue;
            // A word of five letters adds one sample to the first group, one to the second and
            // three to the last, and all five to the common list.
            all.push_back(t);
            (i == 0 ? one : i == 1 ? two : longer).push_back(t);
        }
    }
    // Looks at the result of the last word only. A search that finds nothing would give fine
    // times, so it must not pass as a measurement.
    if (form->FoundCount == 0) return fail("keystroke", size, "the search texts found nothing", targetLonger);
    if (oneRowOnly) return record("keystroke", size + ", any", std::move(all), targetLonger);
    record("keystroke", size + ", 1 letter", std::move(one), targetOne);
    record("keystroke", size + ", 2 letters", std::move(two), targetOne);
    record("keystroke", size + ", 3+", std::move(longer), targetLonger);
}

// The search alone, on the files as the search keeps them, against ripgrep
// searching the same files for the same texts.
void benchSearchAgainstRipgrep(const Repeats& rep, int groups, int lines) {
    const std::string size = scaleText(groups, lines);
    progress("search and rg, " + size);
    bench::DataDir dir(groups, lines);
    const auto written = Clock::now();
    if (!dir.Valid()) return fail("search", size, "no temporary directory", -1);
    letDataSettle(written);
    const std::string data = QFile::encodeName(dir.Path() + "/DATA").toStdString();
    // Plain ASCII texts: ripgrep takes its pattern as UTF-8.
    std::vector<AnsiString> queries;
    for (const auto& q : queriesFor(lines, groups, 40)) {
        const AnsiString t = q.substr(0, 3);
        // The bounds also drop texts with a space in them. Texts shorter than three bytes go as
        // well, which keeps the load per query alike.
        if (t.size() == 3 && std::all_of(t.begin(), t.end(), [](char c) { return c > ' ' && c < 0x7F; }))
            queries.push_back(t);
    }
    if (queries.empty()) return fail("search", size, "no plain search texts", -1);
    // Lives across all runs, so the warm-ups pay for the first reading of the files. Refresh stays
    // within the timed part, since each search has to ask whether the files have changed.
    search::Snapshots files;
    files.WatchFolder(data + "/");
    std::vector<std::uint32_t> found;
    size_t q = 0;
    auto ours = repeat(rep.warmups, rep.fast, [&] {
        // Folded before the clock starts; the timing covers the refresh and the pass over all
        // groups.
        const AnsiString needle = search::FoldText(queries[q++ % queries.size()]);
        const auto start = Clock::now();
        files.Refresh();
        for (int g = 0; g < groups; ++g) {
            found.clear();
            files.Get(data + "/velpar" + std::to_string(g + 1) + ".txt")->FindLines(needle, found);
        }
        return msSince(start);
    });
    record("search", size, ours, -1);

    const QString rg = QStandardPaths::findExecutable("rg");
    if (rg.isEmpty()) return fail("rg -F -i", size, "ripgrep not installed", -1);
    const std::string rgPath = QFile::encodeName(rg).toStdString();
    // Back to the first query, so ripgrep gets the same texts in the same order, warm-ups
    // included.
    q = 0;
    bool ok = true;
    auto theirs = repeat(rep.warmups, rep.fast, [&] {
        const std::string needle = queries[q++ % queries.size()];
        // -F takes the text literally, -i ignores case, -c prints a count per file instead of the
        // lines, and -- ends the options so that a text with a leading dash is not read as one.
        std::vector<char*> argv{const_cast<char*>(rgPath.c_str()), const_cast<char*>("-F"),
                                const_cast<char*>("-i"),           const_cast<char*>("-c"),
                                const_cast<char*>("--"),           const_cast<char*>(needle.c_str()),
                                const_cast<char*>(data.c_str()),   nullptr};
        // Its output through a pipe that is read to the end: on /dev/null
        // ripgrep would stop at the first match.
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return -1.0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        pid_t pid = 0;
        const auto start = Clock::now();
        const int rc = posix_spawn(&pid, rgPath.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // Left open here, the write end would keep the read loop below from ever reaching the end
        // of the output.
        close(out[1]);
        char buf[65536];
        ssize_t total = 0, got = 0;
        while ((got = read(out[0], buf, sizeof buf)) > 0) total += got;
        ok = ok && total > 0;
        close(out[0]);
        int status = 0;
        if (rc == 0) waitpid(pid, &status, 0);
        // The exit code is not compared with 0; a run counts when it ended normally and has
        // printed something.
        ok = ok && rc == 0 && WIFEXITED(status);
        return msSince(start);
    });
    if (!ok) return fail("rg -F -i", size, "ripgrep did not run", -1);
    // Noted before the ripgrep row is added, so that the search row can be given its target
    // afterwards. Without ripgrep the function has left earlier and the search stays without a
    // target.
    const size_t searchRow = rows.size() - 1;
    record("rg -F -i", size, std::move(theirs), -1);
    // The search may take at most half of ripgrep's time.
    rows[searchRow].target = rows.back().median / 2;
}

// The probe's resident memory after a search of one letter (the most
// results) over all records.
void benchMemory(int groups, int lines, double targetMb) {
    const std::string size = scaleText(groups, lines);
    progress("memory, " + size);
    bench::DataDir dir(groups, lines);
    if (!dir.Valid()) return fail("memory MB", size, "no temporary directory", targetMb);
    ProbeEnvironment pe;
    std::string why;
    long long started = 0;
    double kb = 0;
    if (!probeOnce(probePath(), QFile::encodeName(dir.Path()).toStdString(), {"--search", "a"}, pe.env, 120, started,
                   kb, why))
        return fail("memory MB", size, why, targetMb);
    // A single sample, so median and p95 show the same number. The probe's answer is divided by
    // 1024 for the megabytes named in the operation.
    record("memory MB", size, {kb / 1024}, targetMb);
}

void benchIdle(int seconds, double targetPercent) {
    const std::string size = std::to_string(seconds) + " s, 10,000 lines";
    progress("idle CPU, " + size);
    bench::DataDir dir(2, 10000);
    if (!dir.Valid()) return fail("idle CPU %", size, "no temporary directory", targetPercent);
    ProbeEnvironment pe;
    std::string why;
    long long started = 0;
    double percent = 0;
    // The probe is silent while it idles, so the timeout is the idle time plus 30 seconds for
    // starting and answering.
    if (!probeOnce(probePath(), QFile::encodeName(dir.Path()).toStdString(), {"--idle", std::to_string(seconds)},
                   pe.env, seconds + 30, started, percent, why))
        return fail("idle CPU %", size, why, targetPercent);
    record("idle CPU %", size, {percent}, targetPercent);
}

// Keeps about three significant digits: 123.4 becomes 123, 12.34 becomes 12.3 and 1.234 becomes
// 1.23.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : "%.2f", v);
    return buf;
}

void printTable() {
    // Milliseconds, but for the rows that name their unit.
    std::printf("\n%-12s  %-30s  %10s  %10s  %10s\n", "operation", "data size", "median", "p95", "target");
    // 80 dashes, the width of the columns above: 12, then 2 + 30, then three times 2 + 10. Change
    // it together with the format strings.
    std::printf("%s\n", std::string(12 + 2 + 30 + 3 * 12, '-').c_str());
    for (const Row& r : rows) {
        const std::string target = r.target < 0 ? "-" : number(r.target);
        if (!r.failure.empty()) {
            std::printf("%-12s  %-30s  %s\n", r.operation.c_str(), r.size.c_str(), r.failure.c_str());
            continue;
        }
        std::printf("%-12s  %-30s  %10s  %10s  %10s\n", r.operation.c_str(), r.size.c_str(), number(r.median).c_str(),
                    number(r.p95).c_str(), target.c_str());
    }
    bool header = false;
    for (const Row& r : rows) {
        // p95 is never below the median, so this one test catches both. The line then names the
        // median if that is over by itself: with a target of 16, a median of 12 and a p95 of 17 it
        // reads "p95 17.0 against 16.0".
        if (r.target < 0 || !r.failure.empty() || r.p95 <= r.target) continue;
        if (!header) std::printf("\nOver target:\n");
        header = true;
        std::printf("  %s, %s: %s %s against %s\n", r.operation.c_str(), r.size.c_str(),
                    r.median > r.target ? "median" : "p95", number(r.median > r.target ? r.median : r.p95).c_str(),
                    number(r.target).c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    Repeats rep;
    std::string only;    // one operation alone, for profiling
    std::string against; // another build's start-up probe, for the X rows
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            rep = Repeats{1, 7, 5};
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            rep.slow = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--against") == 0 && i + 1 < argc) {
            against = argv[++i];
        } else {
            std::printf(
                "usage: %s [--quick] [--only "
                "show|add|merged|marking|groups|edit|search|letters|print|import|memory|idle|startup|huge|xstart|"
                "xkeys] [--runs N] [--against PROBE]\n",
                argv[0]);
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
    }
    const auto wanted = [&](const char* name) { return only.empty() || only == name; };
    // Headless unless told otherwise; the numbers are about our code, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    TApplication app(argc, argv);
    platform::testing::SetManualTimers(true);
    platform::testing::MessageSink = [](const AnsiString& m) { std::fprintf(stderr, "message: %s\n", m.c_str()); };

    const auto begin = Clock::now();
    std::fprintf(stderr, "Brevalo benchmarks (%d warm-ups, %d/%d runs); data under %s\n", rep.warmups, rep.fast,
                 rep.slow, QFile::encodeName(QDir::tempPath()).constData());

    if (wanted("show")) {
        benchShowGroup(rep, 1000, -1);
        benchShowGroup(rep, 10000, 16);
        benchShowGroup(rep, 100000, 100);
        benchShowGroup(rep, 100000, 100, bench::Order::Random);
    }
    if (wanted("add")) {
        benchAddRecord(rep, 10000, -1);
        benchAddRecord(rep, 100000, 30);
    }
    if (wanted("merged")) benchMergedView(rep, 10, 10000, 150);
    if (wanted("marking")) {
        benchCheckAll(rep, 100000, 100);
        benchDeleteChecked(rep, 100000, 100);
    }
    if (wanted("groups")) benchDeleteFirstGroup(rep, 1000, 100);
    if (wanted("edit")) benchCommitEdit(rep, 100000, 30);
    if (wanted("search")) {
        benchKeystrokes(rep, 500, 200, 16, 16, true);
        benchKeystrokes(rep, 2000, 500, 16, 16, false);
        benchSearchAgainstRipgrep(rep, 2000, 500);
    }
    if (wanted("letters")) bench::OneLetterRows(rep.warmups, rep.fast, record, fail);
    if (wanted("print")) benchPreview(rep, 2, 50000, 500);
    if (wanted("import")) {
        benchImportLoad(rep, 1000000, 2000);
        benchImportLines(rep, 10000, 100000, 100);
    }
    if (wanted("memory")) {
        benchMemory(500, 200, 80);
        benchMemory(2000, 500, 300);
    }
    if (wanted("idle")) benchIdle(rep.fast < 25 ? 5 : 30, 0.5);
    if (wanted("startup")) {
        benchStartUp(rep, 1000, -1);
        benchStartUp(rep, 100000, 300);
        benchStartUp(rep, 100000, 300, bench::Order::Random);
    }

    if (wanted("huge"))
        for (auto& r : bench::HugeGroupRows(rep.slow < 15 ? 3 : 5))
            r.failure.empty() ? record(r.operation, r.size, r.values, r.target)
                              : fail(r.operation, r.size, r.failure, r.target);
    const auto add = [](const bench::MeasuredRow& r) {
        if (r.failure.empty())
            record(r.operation, r.size, r.values, r.target);
        else
            fail(r.operation, r.size, r.failure, r.target);
    };
    if (wanted("xstart"))
        for (const auto& r : bench::StartUpInX(rep.warmups, rep.slow, against)) add(r);
    if (wanted("xkeys"))
        for (const auto& r : bench::KeystrokeCpuInX(500, 200, rep.fast / 2 + 4, rep.slow / 3)) add(r);

    printTable();
    std::printf("\n(%.0f s in all)\n", msSince(begin) / 1000);
    return 0;
}
