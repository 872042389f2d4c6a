// Times the form's heavy paths on generated data and prints a table of the
// median and 95th percentile against the time each should stay within.
//
//   brevalo_bench [--quick] [--only show|add|merged|marking|groups|edit|startup]
#include "app/form1.h"
#include "bench_data.h"
#include "platform/components.h"
#include "platform/files.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Repeats {
    int warmups = 2;
    int fast = 25; // operations of a few milliseconds
    int slow = 15; // operations of a tenth of a second and more
};

struct Row {
    std::string operation;
    std::string size;
    double median = 0;
    double p95 = 0;
    double target = -1;  // none
    std::string failure; // the measurement could not be taken
};

std::vector<Row> rows;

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

void record(const std::string& op, const std::string& size, std::vector<double> ms, double target) {
    Row r{op, size, 0, 0, target, {}};
    if (ms.empty()) {
        r.failure = "no result";
    } else {
        std::sort(ms.begin(), ms.end());
        const size_t n = ms.size();
        r.median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
        // Nearest rank: the smallest sample with 95 % of the samples at or below it.
        const size_t rank = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(n)));
        r.p95 = ms[std::max<size_t>(rank, 1) - 1];
    }
    rows.push_back(r);
}

void fail(const std::string& op, const std::string& size, const std::string& why, double target) {
    Row r{op, size, 0, 0, target, why};
    rows.push_back(r);
}

// Runs `once` warm-up times unrecorded, then `runs` times; each call returns
// the milliseconds of one operation.
std::vector<double> repeat(int warmups, int runs, const std::function<double()>& once) {
    for (int i = 0; i < warmups; ++i) once();
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) ms.push_back(once());
    return ms;
}

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void progress(const std::string& what) { std::fprintf(stderr, "  %s\n", what.c_str()); }

// The form started in a data directory, as the program starts in its
// working directory; deleted before the directory goes away.
class OpenForm {
public:
    explicit OpenForm(const bench::DataDir& dir) : home_(QDir::currentPath()) {
        QDir::setCurrent(dir.Path());
        form = new TForm1(nullptr);
        form->Show();
        QApplication::processEvents();
    }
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
    int next = 1;
    bool ok = true;
    auto ms = repeat(rep.warmups, rep.fast, [&] {
        const auto start = Clock::now();
        form->ListBox2->ClearSelection();
        form->ListBox2->SetSelected(next, true);
        form->ListBox2Click(nullptr);
        f.Repaint();
        const double t = msSince(start);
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
        const AnsiString& line = sample[static_cast<size_t>(added) * 7919 % sample.size()];
        AnsiString key = line.substr(1, 15);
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
        platform::ReplaceWholeFile(form->CurrentGroupFile, file);
        form->ShowSelectedGroups();
        TStrings* items = form->CheckListBox1->Items();
        for (int i = 0; i < items->Count(); i += 2) items->SetChecked(i, true);
        f.Repaint();
        const auto start = Clock::now();
        form->SpeedButton4Click(nullptr);
        f.Repaint();
        const double t = msSince(start);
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
        bench::DataDir dir(groups, 10);
        if (!dir.Valid()) return -1.0;
        OpenForm f(dir);
        TForm1* form = f.form;
        form->ListBox2->ClearSelection();
        form->ListBox2->SetSelected(0, true);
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
        const int line = (round++ * 7919) % lines;
        form->CheckListBox1->SetItemIndex(line);
        form->CheckListBox1DblClick(nullptr);
        AnsiString text = form->Edit3->Text();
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

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// One start of the probe in `dir`: milliseconds from just before the spawn to
// the first paint it reports, or a negative number with `why` set.
double startOnce(const std::string& probe, const std::string& dir, const std::vector<char*>& env, std::string& why) {
    // Its output and its complaints through pipes: the complaints (Qt's notes
    // about the environment) are shown only when the start went wrong.
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        why = "pipe failed";
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(probe.c_str()), const_cast<char*>(dir.c_str()), nullptr};

    pid_t pid = 0;
    const long long start = monotonicNs();
    const int rc = posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        close(out[0]);
        close(err[0]);
        why = std::string("cannot start the probe: ") + std::strerror(rc);
        return -1;
    }

    std::string text[2];
    bool open[2] = {true, true};
    bool timedOut = false;
    while (open[0] || open[1]) {
        pollfd p[2] = {{open[0] ? out[0] : -1, POLLIN, 0}, {open[1] ? err[0] : -1, POLLIN, 0}};
        const int n = poll(p, 2, 30000);
        if (n == 0) {
            timedOut = true;
            break;
        }
        if (n < 0) continue;
        for (int k = 0; k < 2; ++k) {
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
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);

    char* end = nullptr;
    const long long painted = std::strtoll(text[0].c_str(), &end, 10);
    if (timedOut || end == text[0].c_str() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = timedOut ? "probe did not paint within 30 s"
                       : "probe ended without a paint (status " + std::to_string(status) + ")";
        std::fprintf(stderr, "%s", text[1].c_str());
        return -1;
    }
    return static_cast<double>(painted - start) / 1e6;
}

void benchStartUp(const Repeats& rep, int lines, double target, bench::Order order = bench::Order::Sorted) {
    const std::string size = sizeText(lines, order);
    progress("start-up, " + size);
    const std::string probe =
        QFile::encodeName(QCoreApplication::applicationDirPath() + "/brevalo_startup_probe").toStdString();
    if (access(probe.c_str(), X_OK) != 0) return fail("start-up", size, "probe not found next to the bench", target);
    bench::DataDir dir(2, lines, order);
    if (!dir.Valid()) return fail("start-up", size, "no temporary directory", target);
    const std::string where = QFile::encodeName(dir.Path()).toStdString();

    // The bench's own environment, with the probe drawing off screen.
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) vars.emplace_back(*e);
    vars.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> env;
    for (auto& v : vars) env.push_back(v.data());
    env.push_back(nullptr);

    std::string why;
    auto ms = repeat(rep.warmups, rep.slow, [&] { return startOnce(probe, where, env, why); });
    if (!why.empty()) return fail("start-up", size, why, target);
    record("start-up", size, std::move(ms), target);
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : "%.2f", v);
    return buf;
}

void printTable() {
    std::printf("\n%-12s  %-20s  %10s  %10s  %10s\n", "operation", "data size", "median ms", "p95 ms", "target ms");
    std::printf("%s\n", std::string(12 + 2 + 20 + 3 * 12, '-').c_str());
    for (const Row& r : rows) {
        const std::string target = r.target < 0 ? "-" : number(r.target);
        if (!r.failure.empty()) {
            std::printf("%-12s  %-20s  %s\n", r.operation.c_str(), r.size.c_str(), r.failure.c_str());
            continue;
        }
        std::printf("%-12s  %-20s  %10s  %10s  %10s\n", r.operation.c_str(), r.size.c_str(), number(r.median).c_str(),
                    number(r.p95).c_str(), target.c_str());
    }
    bool header = false;
    for (const Row& r : rows) {
        if (r.target < 0 || !r.failure.empty() || r.p95 <= r.target) continue;
        if (!header) std::printf("\nOver target:\n");
        header = true;
        std::printf("  %s, %s: %s %s ms against %s ms\n", r.operation.c_str(), r.size.c_str(),
                    r.median > r.target ? "median" : "p95", number(r.median > r.target ? r.median : r.p95).c_str(),
                    number(r.target).c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    Repeats rep;
    std::string only; // one operation alone, for profiling
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            rep = Repeats{1, 7, 5};
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::printf("usage: %s [--quick] [--only show|add|merged|marking|groups|edit|startup]\n", argv[0]);
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
    }
    const auto wanted = [&](const char* name) { return only.empty() || only == name; };
    // Headless unless told otherwise; the numbers are about our code, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    TApplication app(argc, argv);
    TTimer::SetManual(true);
    Application->MessageSink = [](const AnsiString& m) { std::fprintf(stderr, "message: %s\n", m.c_str()); };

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
    if (wanted("startup")) {
        benchStartUp(rep, 1000, -1);
        benchStartUp(rep, 100000, 300);
        benchStartUp(rep, 100000, 300, bench::Order::Random);
    }

    printTable();
    std::printf("\n(%.0f s in all)\n", msSince(begin) / 1000);
    return 0;
}
