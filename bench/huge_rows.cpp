#include "huge_rows.h"

#include "bench_data.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "records/record_line.h"
#include "storage/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs `argv` (argv[0] the program) with stdout read into `out`; false when
// it did not end well within `seconds`.
bool run(const std::vector<std::string>& args, int seconds, std::string& out, bool offscreen) {
    int pipeOut[2];
    if (pipe2(pipeOut, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeOut[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) vars.emplace_back(*e);
    if (offscreen) vars.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> env;
    for (auto& v : vars) env.push_back(v.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeOut[1]);
    if (rc != 0) {
        close(pipeOut[0]);
        return false;
    }
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{pipeOut[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        const ssize_t got = read(pipeOut[0], buf, sizeof buf);
        if (got <= 0) break;
        out.append(buf, static_cast<size_t>(got));
    }
    close(pipeOut[0]);
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void writeFile(const QString& path, const std::string& bytes) {
    platform::ReplaceWholeFile(QFile::encodeName(path).toStdString(), bytes);
}

// DATA with a small group 1 and `second` as group 2.
void makeData(const QTemporaryDir& dir, const std::string& second) {
    const QString data = dir.path() + "/DATA";
    QDir().mkpath(data);
    writeFile(data + "/velpar1.txt", platform::JoinLines(GroupLines(1000, 1)));
    writeFile(data + "/velpar2.txt", second);
    writeFile(data + "/ALIAS", "Mala\r\nVelka\r\n");
    writeFile(data + "/NASTAV1.ANO", "1");
    writeFile(data + "/NASTAV.ANO", "0 1");
}

// Record lines in the program's order filling the size limit.
std::string fullGroup() {
    // Room for the lines the probe adds, which must not take it past.
    constexpr size_t limit = storage::DataFolder::DefaultReadLimit - 4096;
    // About 50 bytes a line: a few more lines than fit, then cut.
    const std::vector<AnsiString>& lines = GroupLines(static_cast<int>(limit / 49 + 150000), 2);
    std::string bytes;
    bytes.reserve(limit);
    for (const AnsiString& l : lines) {
        if (bytes.size() + l.size() + 2 > limit) break;
        bytes += l;
        bytes += "\r\n";
    }
    return bytes;
}

std::string longLineGroup() {
    std::vector<AnsiString> lines = GroupLines(1000, 3);
    // Written by another program: a key, then ten megabytes of words.
    AnsiString longLine = records::BuildRecordLine("Dlhy", "zaciatok");
    const char* words[] = {" kalamita",
                           " \xE8"
                           "ajka",
                           " okno", " stolicka", " auto"};
    for (size_t i = 0; longLine.size() < (10u << 20); ++i) longLine += words[i % 5];
    lines.insert(lines.begin() + 500, longLine);
    platform::SortLines(lines);
    return platform::JoinLines(lines);
}

std::vector<double> numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> v;
    for (double d; in >> d;) v.push_back(d);
    return v;
}

} // namespace

std::vector<MeasuredRow> HugeGroupRows(int runs) {
    std::vector<MeasuredRow> rows;
    const std::string probe =
        QFile::encodeName(QCoreApplication::applicationDirPath() + "/brevalo_huge_probe").toStdString();
    QTemporaryDir dir(QDir::tempPath() + "/brevalo-bench-XXXXXX");
    // Kept for a look with the probe alone where asked.
    const bool keep = !qEnvironmentVariableIsEmpty("BREVALO_BENCH_KEEP");
    dir.setAutoRemove(!keep);
    if (!dir.isValid() || access(probe.c_str(), X_OK) != 0) {
        rows.push_back({"huge open", "256 MB", {}, -1, "no probe or no temporary directory"});
        return rows;
    }
    std::fprintf(stderr, "  huge group, generating 256 MB\n");
    const std::string bytes = fullGroup();
    makeData(dir, bytes);
    const double mb = static_cast<double>(bytes.size()) / (1 << 20);
    const std::string size = std::to_string(static_cast<int>(mb)) + " MB, " +
                             std::to_string(std::count(bytes.begin(), bytes.end(), '\n') / 1000) + "k lines";
    const std::string where = QFile::encodeName(dir.path()).toStdString();
    const std::string file = where + "/DATA/velpar2.txt";

    struct Figures {
        std::vector<double> sorts, open, openStall, rssOpen, rssNone, rssSome, rssMost, searchStall, editStall,
            rssEdited;
        std::string why;
    };
    // The system's sort of the file, the reference of the open; then the
    // probe, the file written as `content` before each run.
    const auto measure = [&](const std::string& content, const char* what) {
        Figures f;
        writeFile(dir.path() + "/DATA/velpar2.txt", content);
        std::fprintf(stderr, "  huge group%s, sort\n", what);
        for (int i = 0; i < runs + 1; ++i) {
            std::string ignored;
            const auto start = Clock::now();
            const bool ok = run({"/bin/sh", "-c", "LC_ALL=C sort \"$1\" >/dev/null", "sh", file}, 120, ignored, false);
            if (ok && i > 0) f.sorts.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::fprintf(stderr, "  huge group%s, probe\n", what);
        // One run first unrecorded: the first open of a version from
        // outside keeps it as the base of a merge, once.
        for (int i = -1; i < runs; ++i) {
            std::string out;
            // As generated, without the lines the last run added.
            writeFile(dir.path() + "/DATA/velpar2.txt", content);
            writeFile(dir.path() + "/DATA/NASTAV1.ANO", "1");
            if (!run({probe, where, "huge"}, 300, out, true)) {
                f.why = "probe failed";
                break;
            }
            const std::vector<double> v = numbers(out);
            if (v.size() < 10) {
                f.why = "probe gave no figures";
                break;
            }
            if (i < 0) continue;
            f.open.push_back(v[0]);
            f.openStall.push_back(v[1]);
            f.rssOpen.push_back(v[2] / 1024 / mb);
            f.rssNone.push_back(100 * (v[3] - v[2]) / v[2]);
            f.rssSome.push_back(100 * (v[4] - v[2]) / v[2]);
            f.rssMost.push_back(100 * (v[5] - v[2]) / v[2]);
            f.searchStall.push_back(v[6]);
            f.editStall.push_back(v[7]);
            f.rssEdited.push_back(v[9] / 1024 / mb);
        }
        return f;
    };
    const Figures f = measure(bytes, "");
    rows.push_back({"C sort", size, f.sorts, -1, f.sorts.empty() ? "sort did not run" : ""});
    rows.push_back({"huge open", size, f.open, 1.5 * median(f.sorts), f.why});
    rows.push_back({"huge RSS x", "resident / file size, opened", f.rssOpen, 2, f.why});
    rows.push_back({"huge srch %", "resident added: zzqx, 0 found", f.rssNone, 10, f.why});
    rows.push_back({"huge srch %", "then ka, some found", f.rssSome, 10, f.why});
    rows.push_back({"huge srch %", "then a, most lines found", f.rssMost, 10, f.why});
    rows.push_back({"huge stall", "opening", f.openStall, 500, f.why});
    rows.push_back({"huge stall", "searching zzqx, ka, a", f.searchStall, 500, f.why});
    rows.push_back({"huge stall", "adding, committing an edit", f.editStall, 500, f.why});
    rows.push_back({"huge RSS x", "after the edits and a search", f.rssEdited, 2, f.why});

    // The same lines in no order, as another program may write them: the
    // open sorts them.
    {
        std::vector<AnsiString> lines = platform::SplitLines(bytes);
        std::shuffle(lines.begin(), lines.end(), std::mt19937(3));
        const Figures r = measure(platform::JoinLines(lines), " in no order");
        const std::string random = size + " random";
        rows.push_back({"C sort", random, r.sorts, -1, r.sorts.empty() ? "sort did not run" : ""});
        rows.push_back({"huge open", random, r.open, 1.5 * median(r.sorts), r.why});
        rows.push_back({"huge RSS x", "random, opened", r.rssOpen, 2, r.why});
        rows.push_back({"huge stall", "random, opening", r.openStall, 500, r.why});
    }

    // One line of ten megabytes.
    std::fprintf(stderr, "  10 MB line\n");
    QTemporaryDir dir2(QDir::tempPath() + "/brevalo-bench-XXXXXX");
    dir2.setAutoRemove(!keep);
    if (keep) std::fprintf(stderr, "  kept %s and %s\n", where.c_str(), QFile::encodeName(dir2.path()).constData());
    makeData(dir2, longLineGroup());
    const std::string where2 = QFile::encodeName(dir2.path()).toStdString();
    std::vector<double> switchStall, longSearch, longEdit, intact;
    std::string why;
    for (int i = 0; i < runs; ++i) {
        std::string out;
        writeFile(dir2.path() + "/DATA/NASTAV1.ANO", "1");
        if (!run({probe, where2, "long"}, 300, out, true)) {
            why = "probe failed";
            break;
        }
        const std::vector<double> v = numbers(out);
        if (v.size() < 4) {
            why = "probe gave no figures";
            break;
        }
        switchStall.push_back(v[0]);
        longSearch.push_back(v[1]);
        longEdit.push_back(v[2]);
        intact.push_back(v[3]);
    }
    rows.push_back({"long stall", "10 MB line, switching", switchStall, 500, why});
    rows.push_back({"long stall", "10 MB line, searching", longSearch, 500, why});
    rows.push_back({"long stall", "10 MB line, opening to edit", longEdit, 500, why});
    rows.push_back({"long intact", "10 MB line after a save (1 yes)", intact, -1, why});
    return rows;
}

} // namespace bench
