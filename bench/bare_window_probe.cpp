// The reference of the start-up rows: a bare Qt Widgets window of the
// form's size, built with the same Qt, started the same way as
// brevalo_startup_probe. Prints CLOCK_MONOTONIC in ns at its first paint and
// ends at once.
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

class Window : public QWidget {
protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            std::printf("%lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
            std::fflush(stdout);
            _exit(0);
        }
        return QWidget::event(e);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window w;
    w.setFixedSize(691, 256); // the form's client size
    w.setWindowTitle(QStringLiteral("bare"));
    w.show();
    QApplication::exec();
    return 3; // closed without ever being painted
}
