// Starts like the program does, in the directory given as the first
// argument, and at the form's first paint prints CLOCK_MONOTONIC in
// nanoseconds and ends at once.
#include "app/form1.h"
#include "app/program.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            std::printf("%lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
            std::fflush(stdout);
            // Nothing after the first paint is of interest; skip the teardown.
            _exit(0);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    TApplication app(argc, argv);
    // A message box would wait for a click that never comes.
    Application->MessageSink = [](const AnsiString& m) { std::fprintf(stderr, "probe: %s\n", m.c_str()); };
    FirstPaint filter;
    bool created = false;
    RunProgram([&](TForm1* form) {
        form->Widget()->installEventFilter(&filter);
        created = true;
    });
    if (!created) return 1; // the start-up failed
    return 3; // closed without ever being painted
}
