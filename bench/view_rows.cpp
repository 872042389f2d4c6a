#include "view_rows.h"

#include "app/form1.h"
#include "bench_data.h"
#include "platform/strings.h"
#include "search/fold.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

#include <chrono>
#include <ctime>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Letters the data's keys begin with, in the order the queries take them.
std::vector<char> lettersFor(int groups, int lines, int count) {
    std::vector<char> out;
    for (int i = 0; out.size() < static_cast<size_t>(count) && i < count * 4; ++i) {
        const auto& group = GroupLines(lines, 1 + (i * 37) % groups);
        const AnsiString& line = group[static_cast<size_t>(i) * 7919 % group.size()];
        if (line.size() > 1 && line[1] != ' ') out.push_back(line[1]);
    }
    return out;
}

// The lines of every group that hold the folded letter, counted apart from
// the search.
int linesHolding(int groups, int lines, char letter) {
    const char folded = search::FoldText(std::string(1, letter))[0];
    int n = 0;
    for (int g = 1; g <= groups; ++g)
        for (const AnsiString& line : GroupLines(lines, g))
            if (search::FoldText(line).find(folded) != std::string::npos) ++n;
    return n;
}

} // namespace

void OneLetterRows(int warmups, int runs, const RecordRow& record, const FailRow& fail) {
    const int groups = 500, lines = 200;
    const std::string size = "100,000 in 500, 1 letter";
    const double target = 10; // the keystroke's CPU budget, typing and painting included
    std::fprintf(stderr, "  one letter, %s\n", size.c_str());
    DataDir dir(groups, lines);
    const auto written = Clock::now();
    if (!dir.Valid()) return fail("keystroke", size, "no temporary directory", target);
    const QString home = QDir::currentPath();
    QDir::setCurrent(dir.Path());
    auto* form = new TForm1(nullptr);
    form->Show();
    QApplication::processEvents();
    // The files two seconds old, as a user's are.
    while (Clock::now() < written + std::chrono::milliseconds(2200)) QThread::msleep(50);

    QWidget* edit = form->Edit3->Widget();
    form->Edit3->SetFocus();
    const auto letters = lettersFor(groups, lines, warmups + runs);
    std::vector<double> wall, cpu;
    std::string wrong;
    for (size_t i = 0; i < letters.size(); ++i) {
        form->Edit3->SetText("");
        QApplication::processEvents();
        const QString text = platform::ToQt(std::string(1, letters[i]));
        const double cpuStart = cpuMs();
        const auto start = Clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &release);
        form->ListBox3->Repaint();
        QApplication::processEvents();
        const double t = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const double c = cpuMs() - cpuStart;
        const int expected = linesHolding(groups, lines, letters[i]);
        if (form->FoundCount != expected)
            wrong = "found " + std::to_string(form->FoundCount) + ", not " + std::to_string(expected);
        if (i < static_cast<size_t>(warmups)) continue;
        wall.push_back(t);
        cpu.push_back(c);
    }
    delete form;
    QApplication::processEvents();
    QDir::setCurrent(home);
    if (!wrong.empty()) return fail("keystroke", size, wrong, target);
    record("keystroke", size, std::move(wall), target);
    // Offscreen: the search's share of the CPU a keystroke may take.
    record("keystroke", size + " CPU", std::move(cpu), -1);
}

} // namespace bench
