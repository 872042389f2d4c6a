// The program, offscreen, making one save of a chosen kind in a working
// directory, for the kill soak (kill_soak.sh):
//   brevalo_soak_probe DIR 0           start up (and put right what a kill
//                                      left) and end
//   brevalo_soak_probe DIR SEED [US]   start, then the operation SEED chooses;
//                                      with US, SIGKILL that many
//                                      microseconds after the operation began
// The operation depends only on SEED and the files, so a second run on a
// copy of the same files makes the same change.
#include "app/form1.h"
#include "platform/browse.h"
#include "platform/testing.h"

#include <QApplication>
#include <QDir>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

namespace {

void operate(TForm1* f, unsigned seed, const AnsiString& texts) {
    std::mt19937 rng(seed);
    const auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(rng() % static_cast<unsigned>(n)); };
    TStrings* lines = f->CheckListBox1->Items();
    const int groupCount = f->ListBox2->Items()->Count();
    const auto selectGroup = [&](int g) {
        f->ListBox2->ClearSelection();
        f->ListBox2->SetSelected(g, true);
        f->ListBox2Click(nullptr);
    };
    switch (seed % 9) {
    case 0: // add a record
        f->Edit1->SetText("k" + std::to_string(seed));
        f->Edit2->SetText("text " + std::to_string(rng()));
        f->Button1Click(nullptr);
        break;
    case 1: // edit a record in place
        if (lines->Count() == 0) break;
        f->CheckListBox1->SetItemIndex(pick(lines->Count()));
        f->CheckListBox1DblClick(nullptr);
        f->Edit3->SetText(" edited " + std::to_string(seed));
        f->Button2Click(nullptr);
        break;
    case 2: // delete some checked records
        for (int i = 0; i < lines->Count(); ++i)
            if (pick(50) == 0) lines->SetChecked(i, true);
        f->CheckListBox1ClickCheck(nullptr);
        f->SpeedButton4Click(nullptr);
        break;
    case 3: // a new group (its name is the next save, a rename)
        if (groupCount > 8) break;
        f->SpeedButton2Click(nullptr);
        break;
    case 4: // rename a group
        selectGroup(pick(groupCount));
        f->BeginGroupRename();
        f->Edit3->SetText("Skupina" + std::to_string(seed));
        f->Button2Click(nullptr);
        break;
    case 5: // delete a group, or two, renumbering the files after them
        if (groupCount < 4) break;
        selectGroup(pick(groupCount - 1));
        if (pick(2) == 0) f->ListBox2->SetSelected(groupCount - 1, true);
        f->SpeedButton1Click(nullptr);
        f->Button6Click(nullptr);
        break;
    case 6: // import checked lines of a file into a group
        f->SpeedButton10Click(nullptr);
        f->FileListBox1->SetMask("*.txt");
        f->FileListBox1->SetDirectory(texts);
        if (f->FileListBox1->Count() == 0) break;
        f->FileListBox1->SetItemIndex(0);
        f->FileListBox1Click(nullptr);
        for (int i = 0; i < lines->Count(); ++i)
            if (pick(20) == 0) lines->SetChecked(i, true);
        f->CheckListBox1ClickCheck(nullptr);
        f->SpeedButton11Click(nullptr);
        break;
    case 7: // a window option
        f->CheckBox1->SetChecked(!f->CheckBox1->Checked());
        break;
    case 8: // another group: its number is stored
        selectGroup(pick(groupCount));
        break;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIR SEED [KILL-AFTER-US]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    platform::testing::SetManualTimers(true);
    platform::testing::MessageSink = [](const AnsiString& m) { std::fprintf(stderr, "message: %s\n", m.c_str()); };
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir::setCurrent(dir)) return 2;
    const unsigned seed = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    const AnsiString texts = QFile::encodeName(QDir(dir).absoluteFilePath("texty")).toStdString();
    try {
        Application->CreateForm(Form1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "start-up failed: %s\n", e.what());
        return 1;
    }
    if (seed != 0) {
        if (argc > 3) {
            const long us = std::strtol(argv[3], nullptr, 10);
            std::thread([us] {
                std::this_thread::sleep_for(std::chrono::microseconds(us));
                std::raise(SIGKILL);
            }).detach();
        }
        platform::Dispatch([&] { operate(Form1, seed, texts); });
    }
    Application->DestroyMainForm();
    return 0;
}
