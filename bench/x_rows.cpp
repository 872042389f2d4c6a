#include "x_rows.h"

#include "bench_data.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void sleepMs(double ms) {
    if (ms > 0) QThread::usleep(static_cast<unsigned long>(ms * 1000));
}

std::string withCommas(long long n) {
    const std::string digits = std::to_string(n);
    std::string s;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
        s += digits[i];
    }
    return s;
}

std::string besideBench(const char* name) {
    return QFile::encodeName(QCoreApplication::applicationDirPath() + "/" + name).toStdString();
}

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// A private X server on the first free display from :160 on; ended (by its
// own id) with the object.
class Xvfb {
public:
    Xvfb() {
        for (int n = 160; n < 220 && pid_ == 0; ++n) {
            const std::string number = std::to_string(n);
            const std::string socket = std::string("/tmp/.X11-unix/X").append(number);
            const std::string lock = std::string("/tmp/.X").append(number).append("-lock");
            if (exists(socket) || exists(lock)) continue;
            const std::string display = std::string(":").append(number);
            std::vector<const char*> argv{"Xvfb",      display.c_str(), "-screen",  "0",    "1280x1024x24",
                                          "-nolisten", "tcp",           "-noreset", nullptr};
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
            pid_t pid = 0;
            const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv.data()), environ);
            posix_spawn_file_actions_destroy(&actions);
            if (rc != 0) return; // not installed
            for (int tries = 0; tries < 100; ++tries) {
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) break; // lost the number to another server
                // Ours only when the lock names our server.
                std::ifstream in(lock);
                long owner = 0;
                if (exists(socket) && (in >> owner) && owner == pid) {
                    pid_ = pid;
                    display_ = display;
                    break;
                }
                sleepMs(50);
            }
            if (pid_ == 0 && kill(pid, 0) == 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    }
    ~Xvfb() {
        if (pid_ == 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool Running() const { return pid_ != 0; }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

// A private session bus, as a desktop has one: without it every start of a
// probe has libdbus look for one to start through the X server (Qt's
// screen-reader bridge asks for the bus once the first window or caption
// is made). Ended (by its own id) with the object; none where dbus-daemon
// is not installed.
class SessionBus {
public:
    SessionBus() {
        int p[2];
        if (pipe2(p, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, p[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<const char*> argv{"dbus-daemon", "--session",         "--nofork",
                                      "--nopidfile", "--print-address=1", nullptr};
        const int rc = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv.data()), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(p[1]);
        if (rc != 0) {
            pid_ = 0;
            close(p[0]);
            return;
        }
        // Its first line is the address, once it listens.
        std::string text;
        char buf[256];
        for (int tries = 0; tries < 100 && text.find('\n') == std::string::npos; ++tries) {
            pollfd pf{p[0], POLLIN, 0};
            if (poll(&pf, 1, 50) <= 0) continue;
            const ssize_t got = read(p[0], buf, sizeof buf);
            if (got <= 0) break;
            text.append(buf, static_cast<size_t>(got));
        }
        close(p[0]);
        if (text.find('\n') != std::string::npos) address_ = text.substr(0, text.find('\n'));
    }
    ~SessionBus() {
        if (pid_ == 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    const std::string& Address() const { return address_; }

private:
    pid_t pid_ = 0;
    std::string address_;
};

// The bench's environment with the children drawing on the private server
// and on the private session bus; what the program keeps of DATA outside it
// goes to `state`.
struct XEnvironment {
    std::vector<std::string> vars;
    std::vector<char*> env;
    XEnvironment(const std::string& display, const std::string& state, const SessionBus& bus) {
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 && std::strncmp(*e, "DISPLAY=", 8) != 0 &&
                std::strncmp(*e, "XDG_STATE_HOME=", 15) != 0 &&
                (bus.Address().empty() || std::strncmp(*e, "DBUS_SESSION_BUS_ADDRESS=", 25) != 0))
                vars.emplace_back(*e);
        vars.push_back("QT_QPA_PLATFORM=xcb");
        vars.push_back("DISPLAY=" + display);
        vars.push_back("XDG_STATE_HOME=" + state);
        if (!bus.Address().empty()) vars.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.Address());
        for (auto& v : vars) env.push_back(v.data());
        env.push_back(nullptr);
    }
};

// A child with its output through a pipe; its complaints go to /dev/null.
struct Child {
    pid_t pid = 0;
    int out = -1;

    bool Start(const std::vector<std::string>& args, char** env) {
        int p[2];
        if (pipe2(p, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, p[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), env);
        posix_spawn_file_actions_destroy(&actions);
        close(p[1]);
        if (rc != 0) {
            close(p[0]);
            pid = 0;
            return false;
        }
        out = p[0];
        return true;
    }
    // The first line of its output, or empty after `timeoutMs`.
    std::string FirstLine(int timeoutMs) {
        std::string text;
        const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (text.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return {};
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buf[256];
            const ssize_t got = read(out, buf, sizeof buf);
            if (got <= 0) return {};
            text.append(buf, static_cast<size_t>(got));
        }
        return text.substr(0, text.find('\n'));
    }
    // Ends it (by its id) unless it ended by itself.
    void End() {
        if (pid == 0) return;
        if (waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(out);
        pid = 0;
    }
};

// Milliseconds from just before the spawn to the first paint, -1 when the
// probe gave no time.
double startOnce(const std::string& probe, const std::string& dir, char** env) {
    Child c;
    const long long started = monotonicNs();
    if (!c.Start({probe, dir}, env)) return -1;
    const std::string line = c.FirstLine(30000);
    c.End();
    char* end = nullptr;
    const double painted = std::strtod(line.c_str(), &end);
    if (end == line.c_str()) return -1;
    return (painted - static_cast<double>(started)) / 1e6;
}

// The whole process's time on a CPU so far, in ns: the scheduler's account
// of each of its threads.
long long cpuNs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    long long sum = 0;
    DIR* d = opendir(tasks.c_str());
    if (!d) return -1;
    while (const dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream in(tasks + "/" + e->d_name + "/schedstat");
        long long ns = 0;
        if (in >> ns) sum += ns;
    }
    closedir(d);
    return sum;
}

// Runs a tool to its end; true when it ended well.
bool run(const std::vector<std::string>& args, char** env, std::string* output = nullptr) {
    Child c;
    if (!c.Start(args, env)) return false;
    std::string text;
    char buf[512];
    ssize_t got = 0;
    while ((got = read(c.out, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(got));
    int status = 0;
    waitpid(c.pid, &status, 0);
    close(c.out);
    if (output) *output = text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Nearest rank, as the table's own 95th percentile.
double p95(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t rank = static_cast<size_t>(std::ceil(0.95 * static_cast<double>(v.size())));
    return v[std::max<size_t>(rank, 1) - 1];
}

} // namespace

std::vector<MeasuredRow> StartUpInX(int warmups, int runs, const std::string& against) {
    const std::string op = "start-up X";
    std::fprintf(stderr, "  start-up in Xvfb, against a bare window\n");
    const std::string probe = besideBench("brevalo_startup_probe");
    const std::string bare = besideBench("brevalo_bare_window_probe");
    Xvfb x;
    if (!x.Running()) return {{op, "bare window", {}, -1, "Xvfb could not be started"}};
    DataDir small(2, 1000), large(2, 100000, Order::Random);
    if (!small.Valid() || !large.Valid()) return {{op, "bare window", {}, -1, "no temporary directory"}};
    const std::string smallDir = QFile::encodeName(small.Path()).toStdString();
    const std::string largeDir = QFile::encodeName(large.Path()).toStdString();
    SessionBus bus;
    if (bus.Address().empty()) std::fprintf(stderr, "    no session bus of its own (dbus-daemon)\n");
    XEnvironment env(x.Display(), smallDir + "/state", bus);

    struct Case {
        std::string size, program, dir;
        double ratio; // of the bare window's; 0: the reference
        std::vector<double> ms;
        bool failed = false;
    };
    std::vector<Case> cases{{"bare window", bare, smallDir, 0, {}},
                            {"1,000 lines", probe, smallDir, 1.5, {}},
                            {"100,000 lines random", probe, largeDir, 2, {}}};
    if (!against.empty()) {
        cases.insert(cases.begin() + 2, {"1,000 lines, against", against, smallDir, 1.5, {}});
        cases.push_back({"100,000 random, against", against, largeDir, 2, {}});
    }
    // Round by round, so that the machine's load falls on every case alike.
    for (int round = 0; round < warmups + runs; ++round) {
        for (Case& c : cases) {
            const double t = startOnce(c.program, c.dir, env.env.data());
            if (t < 0) c.failed = true;
            if (round >= warmups) c.ms.push_back(t);
        }
    }
    std::vector<MeasuredRow> out;
    // Like for like: the table checks a row's 95th percentile, so its target
    // is that many times the bare window's 95th percentile (a start's spread
    // on a busy machine is the machine's as much as the program's); the
    // medians' ratio is a row of its own with the same target.
    const double reference = p95(cases[0].ms);
    const double referenceMedian = median(cases[0].ms);
    std::vector<MeasuredRow> ratios;
    for (Case& c : cases) {
        if (c.ratio > 0 && referenceMedian > 0 && !c.failed)
            ratios.push_back({op + " /", c.size + ", medians", {median(c.ms) / referenceMedian}, c.ratio, {}});
        MeasuredRow r{op, c.size, std::move(c.ms), c.ratio > 0 ? c.ratio * reference : -1, {}};
        if (c.failed) r.failure = "the probe gave no time";
        out.push_back(std::move(r));
    }
    out.insert(out.end(), ratios.begin(), ratios.end());
    return out;
}

std::vector<MeasuredRow> KeystrokeCpuInX(int groups, int lines, int words, int starts) {
    const std::string op = "key CPU X";
    const std::string size = withCommas(static_cast<long long>(groups) * lines) + " in " + withCommas(groups);
    std::fprintf(stderr, "  CPU per keystroke in Xvfb, %s\n", size.c_str());
    const std::string probe = besideBench("brevalo_startup_probe");
    Xvfb x;
    if (!x.Running()) return {{op, size, {}, 10, "Xvfb could not be started"}};
    DataDir dir(groups, lines);
    if (!dir.Valid()) return {{op, size, {}, 10, "no temporary directory"}};
    // The files as old as a user's (see the search rows).
    sleepMs(2200);
    const std::string where = QFile::encodeName(dir.Path()).toStdString();
    SessionBus bus;
    XEnvironment env(x.Display(), where + "/state", bus);

    // Search texts of plain letters (xdotool types them without remapping
    // keys): the beginnings of some records' keys.
    std::vector<std::string> texts;
    for (int i = 0; static_cast<int>(texts.size()) < words && i < words * 10; ++i) {
        const auto& group = GroupLines(lines, 1 + (i * 37) % groups);
        std::string key = group[static_cast<size_t>(i * 7919) % group.size()].substr(1, 4);
        key.erase(key.find_last_not_of(' ') + 1);
        if (key.size() >= 2 && std::all_of(key.begin(), key.end(),
                                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            texts.push_back(key);
    }
    if (texts.empty()) return {{op, size, {}, 10, "no plain search texts"}};

    // Each key: the CPU of the quarter second after it is sent, less that of
    // the next quarter second (the tick, which runs fast for a while after
    // input), so what remains is typing, search and repaint.
    constexpr double Window = 250;
    const auto press = [&](pid_t pid, const std::vector<std::string>& args) {
        const auto start = Clock::now();
        const long long c0 = cpuNs(pid);
        if (!run(args, env.env.data())) return -1.0;
        sleepMs(Window - std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        const long long c1 = cpuNs(pid);
        sleepMs(2 * Window - std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        const long long c2 = cpuNs(pid);
        return static_cast<double>((c1 - c0) - (c2 - c1)) / 1e6;
    };
    const auto typeLetter = [&](pid_t pid, char letter) {
        return press(pid, {"/usr/bin/env", "xdotool", "type", "--delay", "0", std::string(1, letter)});
    };

    // Several starts, for the first key after each; the first start also
    // types every text.
    std::vector<double> first, one, all, toIdle;
    double paintedAfter = 0;
    for (int round = 0; round < starts; ++round) {
        Child c;
        const long long spawned = monotonicNs();
        if (!c.Start({probe, where, "--stay"}, env.env.data())) return {{op, size, {}, 10, "cannot start the probe"}};
        struct Ender {
            Child& c;
            ~Ender() { c.End(); }
        } ender{c};
        if (c.FirstLine(30000).empty()) return {{op, size, {}, 10, "the probe did not paint"}};
        paintedAfter = static_cast<double>(monotonicNs() - spawned) / 1e6;

        std::string ids;
        for (int i = 0; i < 100 && ids.empty(); ++i) {
            run({"/usr/bin/env", "xdotool", "search", "--pid", std::to_string(c.pid), "--name",
                 "^Brevalo v\\. 1\\.4w$"},
                env.env.data(), &ids);
            if (ids.empty()) sleepMs(50);
        }
        const std::string window = ids.substr(0, ids.find('\n'));
        if (window.empty()) return {{op, size, {}, 10, "no window found (xdotool)"}};
        // No window manager: the focus is given by hand.
        run({"/usr/bin/env", "xdotool", "windowfocus", "--sync", window}, env.env.data());

        // Settled: what follows the first paint (the deferred work, the
        // reading of the groups for the search) is over once a tenth of a
        // second passes with under 2 ms of CPU, as long before a first key
        // as a person takes.
        long long before = cpuNs(c.pid);
        for (int i = 0; i < 100; ++i) {
            sleepMs(100);
            const long long now = cpuNs(c.pid);
            if (now - before < 2000000) break;
            before = now;
        }
        toIdle.push_back(static_cast<double>(cpuNs(c.pid)) / 1e6);

        const std::string& firstText = texts[static_cast<size_t>(round) % texts.size()];
        const double ms = typeLetter(c.pid, firstText[0]);
        if (ms == -1.0) return {{op, size, {}, 10, "xdotool failed"}};
        first.push_back(ms);
        all.push_back(ms);
        if (round > 0) continue;
        for (size_t w = 0; w < texts.size(); ++w) {
            if (w > 0) all.push_back(press(c.pid, {"/usr/bin/env", "xdotool", "key", "ctrl+a"}));
            for (size_t i = w == 0 ? 1 : 0; i < texts[w].size(); ++i) {
                const double t = typeLetter(c.pid, texts[w][i]);
                if (t == -1.0) return {{op, size, {}, 10, "xdotool failed"}};
                if (i == 0) one.push_back(t);
                all.push_back(t);
            }
        }
        if (kill(c.pid, 0) != 0) return {{op, size, {}, 10, "the probe ended while typing"}};
    }
    std::fprintf(stderr, "    first paint after %.0f ms (the last start)\n", paintedAfter);
    return {{op, size + ", 1st key", std::move(first), 10, {}},
            {op, size + ", 1 letter", std::move(one), 10, {}},
            {op, size + ", every key", std::move(all), 10, {}},
            {"CPU to idle", size + " (start)", std::move(toIdle), -1, {}}};
}

} // namespace bench
