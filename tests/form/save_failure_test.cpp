// A group file that cannot be written: the message box, and the old file
// whole. The disk is made full with the file size limit, which stops root.
#include "common/disk_full.h"
#include "form/form_fixture.h"

#include <QDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

TEST_F(FormTest, FailedSaveShowsTheErrorAndKeepsTheFile) {
    const std::string before = " abc             - first\r\n";
    WriteGroups({{"A", {" abc             - first"}}});
    WriteData("NASTAV1.ANO", "1");
    WriteData("NASTAV.ANO", "1 1");
    Start();
    f()->Edit1->SetText("key");
    f()->Edit2->SetText(std::string(50, 'x'));
    {
        DiskFull full(before.size() + 5);
        QTest::mouseClick(f()->Button1->Widget(), Qt::LeftButton);
    }
    // The click ran as a handler: its error reached the application.
    EXPECT_EQ(ReadData("velpar1.txt"), before);
    EXPECT_EQ(f()->CheckListBox1->Items()->Count(), 2) << "the list keeps the added line";
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("velpar1.txt"), std::string::npos) << Messages[0];
    EXPECT_TRUE(f()->Widget()->isVisible()) << "the program goes on";
}

// After a save that failed, the list shows what its file lacks. Trying
// again writes it or says why not; a switch to another group or the end of
// the program writes it first, or says it is not stored. Nothing is
// dropped without a word.
class FailedSave : public FormTest {
protected:
    // DATA as each case begins, and the program started on it.
    void Fresh() {
        Stop();
        QDir(QString::fromStdString(WorkDir() + "/DATA")).removeRecursively();
        WriteGroups({{"A", {"a1", "a2"}}, {"B", {"b1"}}});
        WriteData("NASTAV1.ANO", "1");
        WriteData("NASTAV.ANO", "1 1");
        Start();
        Messages.clear();
    }
    void Enter(TWinControl* c) { KeyClick(c->Widget(), Qt::Key_Return); }
    void EditLine(int line, const QString& text) {
        DoubleClickLine(f()->CheckListBox1, line);
        f()->Edit3->SelectAll();
        Type(f()->Edit3->Widget(), text);
    }
};

TEST_F(FailedSave, ARetryWritesOrSaysWhyNot) {
    struct Case {
        const char* what;
        std::function<void()> prepare; // up to the save
        std::function<void()> save;    // the save, and its retry
        std::string file, written;
    };
    const Case cases[] = {
        {"a record edit", [&] { EditLine(0, "a1 new"); }, [&] { Enter(f()->Edit3); }, "velpar1.txt",
         "a1 new\r\na2\r\n"},
        {"a group name",
         [&] {
             DoubleClickLine(f()->ListBox2, 0);
             f()->Edit3->SelectAll();
             Type(f()->Edit3->Widget(), "Nove meno");
         },
         [&] { Enter(f()->Edit3); }, "ALIAS", "Nove meno\r\nB\r\n"},
        {"an added record",
         [&] {
             TypeInto(f()->Edit1, "k");
             TypeInto(f()->Edit2, "t");
         },
         [&] { Enter(f()->Edit2); }, "velpar1.txt", " k               - t\r\na1\r\na2\r\n"},
        {"deleting checked lines", [&] { ToggleLine(0); },
         [&] { QTest::mouseClick(f()->SpeedButton4->Widget(), Qt::LeftButton); }, "velpar1.txt", "a2\r\n"},
    };
    for (const Case& c : cases) {
        Fresh();
        const std::string before = ReadData(c.file);
        c.prepare();
        {
            DiskFull full(2);
            c.save();
            ASSERT_EQ(Messages.size(), 1u) << c.what;
            EXPECT_EQ(ReadData(c.file), before) << c.what;
            // Still full: the retry says so again.
            c.save();
            EXPECT_EQ(Messages.size(), 2u) << c.what << ": a retry that cannot write says why";
            EXPECT_EQ(ReadData(c.file), before) << c.what;
        }
        // Room again: the same retry writes.
        c.save();
        EXPECT_EQ(Messages.size(), 2u) << c.what;
        EXPECT_EQ(ReadData(c.file), c.written) << c.what;
        Stop();
        EXPECT_EQ(Messages.size(), 2u) << c.what << ": nothing left to tell at the end";
    }
}

// Left unsaved, then another group: written on the way if there is room,
// else the user is told, in Slovak, that it is not stored.
TEST_F(FailedSave, SwitchingAwayWritesTheLinesOrSaysTheyAreNotStored) {
    for (const bool room : {true, false}) {
        Fresh();
        EditLine(0, "a1 new");
        {
            DiskFull full(2);
            Enter(f()->Edit3);
        }
        ASSERT_EQ(Messages.size(), 1u);
        KeyClick(f()->Edit3->Widget(), Qt::Key_Escape);
        Tick(); // the edit is abandoned; the list keeps the new text
        ASSERT_EQ(Lines(f()->CheckListBox1)[0], "a1 new");
        {
            std::unique_ptr<DiskFull> full;
            if (!room) full = std::make_unique<DiskFull>(2);
            ClickGroup(1);
        }
        EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"b1"})) << room;
        if (room) {
            EXPECT_EQ(ReadData("velpar1.txt"), "a1 new\r\na2\r\n");
            EXPECT_EQ(Messages.size(), 1u);
        } else {
            EXPECT_EQ(ReadData("velpar1.txt"), "a1\r\na2\r\n");
            // Besides the switch's own error (NASTAV1.ANO cannot be written
            // either), the lines are said to be not stored.
            EXPECT_EQ(std::count_if(Messages.begin(), Messages.end(),
                                    [](const AnsiString& m) {
                                        return m.find(cp("nie sú uložené")) != std::string::npos &&
                                               m.find("velpar1.txt") != std::string::npos;
                                    }),
                      1);
        }
    }
}

// The program ends with a group name and records left unsaved.
TEST_F(FailedSave, EndingTheProgramWritesWhatIsLeftOrSaysItIsNotStored) {
    for (const bool room : {true, false}) {
        Fresh();
        DoubleClickLine(f()->ListBox2, 0);
        f()->Edit3->SelectAll();
        Type(f()->Edit3->Widget(), "Iné");
        {
            DiskFull full(2);
            Enter(f()->Edit3);
        }
        KeyClick(f()->Edit3->Widget(), Qt::Key_Escape);
        Tick();
        EditLine(1, "a2 new");
        {
            DiskFull full(2);
            Enter(f()->Edit3);
        }
        KeyClick(f()->Edit3->Widget(), Qt::Key_Escape);
        Tick();
        ASSERT_EQ(Messages.size(), 2u) << Messages.back();
        {
            std::unique_ptr<DiskFull> full;
            if (!room) full = std::make_unique<DiskFull>(2);
            Stop();
        }
        if (room) {
            EXPECT_EQ(Messages.size(), 2u);
            EXPECT_EQ(ReadData("velpar1.txt"), "a1\r\na2 new\r\n");
            EXPECT_EQ(ReadData("ALIAS"), cp("Iné\r\nB\r\n"));
        } else {
            EXPECT_EQ(Messages.size(), 4u);
            EXPECT_EQ(ReadData("velpar1.txt"), "a1\r\na2\r\n");
            EXPECT_EQ(ReadData("ALIAS"), "A\r\nB\r\n");
        }
    }
}
