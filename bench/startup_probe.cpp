// Starts like the program does, in the directory given as the first
// argument, and prints one number, then ends at once:
//   DIR                at the form's first paint, CLOCK_MONOTONIC in ns;
//   DIR --search TEXT  after searching TEXT in the edit line, the resident
//                      memory in kB;
//   DIR --idle S       the CPU time used over S seconds of running idle
//                      (after a second to settle), in percent of one core;
//   DIR --stay         at the first paint, CLOCK_MONOTONIC in ns, and then
//                      runs on as the program does with the focus in the
//                      edit line, for keys typed from outside.
#include "app/form1.h"
#include "app/program.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "storage/read_ahead.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

class FirstPaint : public QObject {
public:
    bool stay = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !painted) {
            painted = true;
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            std::printf("%lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
            std::fflush(stdout);
            // Nothing after the first paint is of interest; skip the teardown.
            if (!stay) _exit(0);
        }
        return false;
    }

private:
    bool painted = false;
};

long long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
    return -1;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    // As the program's main does.
    storage::ReadAhead ahead(platform::GetCurrentDir());
    TApplication app(argc, argv);
    // A message box would wait for a click that never comes.
    platform::testing::MessageSink = [](const AnsiString& m) { std::fprintf(stderr, "probe: %s\n", m.c_str()); };
    const char* mode = argc > 2 ? argv[2] : "";
    FirstPaint filter;
    bool created = false;
    double cpuStart = 0, wallStart = 0;
    RunProgram([&](TForm1* form) {
        created = true;
        if (std::strcmp(mode, "--search") == 0) {
            form->Edit3->SetText(argv[3]);
            std::printf("%lld\n", residentKb());
            std::fflush(stdout);
            _exit(0);
        }
        if (std::strcmp(mode, "--idle") == 0) {
            const int ms = std::atoi(argv[3]) * 1000;
            QTimer::singleShot(1000, [&] {
                cpuStart = cpuSeconds();
                wallStart = monotonicSeconds();
            });
            QTimer::singleShot(1000 + ms, [&] {
                std::printf("%.3f\n", 100.0 * (cpuSeconds() - cpuStart) / (monotonicSeconds() - wallStart));
                std::fflush(stdout);
                _exit(0);
            });
            return;
        }
        if (std::strcmp(mode, "--stay") == 0) {
            filter.stay = true;
            form->Edit3->SetFocus();
        }
        form->Widget()->installEventFilter(&filter);
    });
    if (!created) return 1; // the start-up failed
    return 3;               // closed without ever being painted
}
