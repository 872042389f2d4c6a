// Import mode: the browser, loading a file, importing its checked lines, and
// what the other handlers do while it is on.
#include "app/program.h"
#include "common/disk_full.h"
#include "common/privileges.h"
#include "form/form_fixture.h"
#include "platform/browse.h"
#include "platform/files.h"
#include "platform/testing.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <iterator>

#include <sys/stat.h>

namespace {

// These tests switch the form into import mode, pick a text file in the browser, check lines and
// append them to the target group's numbered file. The fixture puts the texts in a folder beside
// DATA, and its helpers find folders and files by name and then click their lines. Status() sums
// up the panel that tells how far an import has come. The main list shows a file's lines in import
// mode and a group's records outside it, so several tests go in and out to see that lines, marks
// and counters follow. Start() must come before any helper that uses a widget.
class Import : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        WriteGroups({{"A", {"a1", "a2", "a3", "a4", "a5"}}, {"B", {"b1"}}});
        WriteData("NASTAV1.ANO", "1");
        WriteData("NASTAV.ANO", "1 1");
        QDir(dir_->path()).mkpath("texty");
        // The lines are out of order on purpose: the list shows alfa, beta, zeta, so line indexes
        // in the tests refer to that order and not to the file's.
        WriteText("dva.txt", "zeta\r\nalfa\r\nbeta\r\n");
        WriteText("iny.txt", "jeden\r\n");
        // This file has an extension that the mask in force on entering does not match, so it must
        // stay out of the list until the mask is changed.
        WriteText("poznamky.log", "log\r\n");
    }
    void TearDown() override {
        FormTest::TearDown();
        // The volumes are set in the platform layer and not in the form, so a list set by one test
        // has to be taken back or it would reach the next.
        platform::testing::SetMountedVolumes({});
    }
    AnsiString Texts() const { return WorkDir() + "/texty"; }
    void WriteText(const std::string& name, const std::string& bytes) const {
        QFile file(QString::fromStdString(Texts() + "/" + name));
        // A failed ASSERT returns from this helper and not from the test that called it, which
        // would go on without the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    // Enters import mode and opens the folder of texts in the directory list,
    // as a double click on its line does.
    void EnterAndOpenTexts() {
        f()->SpeedButton10->Click();
        OpenFolder("texty");
    }
    void OpenFolder(const AnsiString& name) {
        TDirectoryListBox* dirs = f()->DirectoryListBox1;
        for (int i = 0; i < dirs->Count(); ++i) {
            if (dirs->Line(i) != name) continue;
            // Opening a folder changes the lines being searched, so the helper returns at once and
            // does not go on through the new list.
            DoubleClickLine(dirs, i);
            return;
        }
        FAIL() << "no folder " << name;
    }
    void ChooseFile(const AnsiString& name) {
        TFileListBox* files = f()->FileListBox1;
        for (int i = 0; i < files->Count(); ++i) {
            // The name has to be in the list under the current mask and folder; otherwise the loop
            // runs out and the test fails below.
            if (files->Name(i) != name) continue;
            ClickLine(files, i);
            return;
        }
        FAIL() << "no file " << name;
    }
    // A click on a button, as the user makes it: errors go to the message box.
    static void Press(TControl* button) { QTest::mouseClick(button->Widget(), Qt::LeftButton); }
    std::vector<AnsiString> FileNames() const { return Lines(f()->FileListBox1); }
    std::string Status() const {
        const TPanel* p = f()->Panel33;
        // Hidden is reported before caption and colour are looked at, so text left on an invisible
        // panel can't pass for a status.
        if (!p->Visible()) return "hidden";
        const char* colour = p->Font().Color == clYellow ? "yellow"
                             : p->Font().Color == clRed  ? "red"
                             : p->Font().Color == clLime ? "lime"
                                                         : "?";
        return p->Caption() + " " + colour;
    }
};

TEST_F(Import, EnteringTurnsTheWindowIntoABrowserAndLeavingTurnsItBack) {
    Start();
    ClickGroup(0);
    ClickGroup(1, Qt::ControlModifier); // both groups; the focus on B
    f()->SpeedButton10->Click();
    EXPECT_TRUE(f()->ImportMode);
    for (TControl* c : std::initializer_list<TControl*>{f()->DriveComboBox1, f()->DirectoryListBox1, f()->FileListBox1,
                                                        f()->ComboBox1, f()->SpeedButton11})
        EXPECT_TRUE(c->Visible()) << c->Name();
    for (TControl* c : std::initializer_list<TControl*>{f()->Panel3, f()->ListBox3, f()->Edit3, f()->Button2,
                                                        f()->Panel2, f()->Panel4, f()->SpeedButton1, f()->SpeedButton3,
                                                        f()->SpeedButton4, f()->SpeedButton5, f()->Panel33})
        EXPECT_FALSE(c->Visible()) << c->Name();
    for (TControl* c : std::initializer_list<TControl*>{f()->Edit1, f()->Edit2, f()->Button1, f()->SpeedButton11,
                                                        f()->SpeedButton6, f()->SpeedButton7})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    // An import has one target, so two selected groups are cut down to one. Index 1 had the last
    // click and is kept.
    EXPECT_FALSE(f()->ListBox2->MultiSelect());
    EXPECT_EQ(f()->ListBox2->SelCount(), 1);
    EXPECT_TRUE(f()->ListBox2->Selected(1)) << "the focused group is the target";
    EXPECT_EQ(f()->CheckListBox1->Items()->Count(), 0);
    EXPECT_EQ(f()->Panel5->Caption(), "0");
    EXPECT_EQ(f()->Panel19->Caption(), "1");
    EXPECT_EQ(f()->Panel11->Caption(), "2");
    EXPECT_EQ(FileNames(), (std::vector<AnsiString>{})) << "the working directory holds no text file";

    // The strip grows with the directory and file lists to 322 and stops.
    const int h = f()->Height(), lists = f()->DirectoryListBox1->Height();
    Ticks(200);
    EXPECT_EQ(f()->Height(), 322);
    EXPECT_EQ(f()->DirectoryListBox1->Height(), lists + 322 - h);
    EXPECT_EQ(f()->FileListBox1->Height(), f()->DirectoryListBox1->Height());
    MoveMouseOver(f()->CheckListBox1);
    Ticks(5);
    EXPECT_EQ(f()->Height(), 322) << "the mouse does not close the browser";

    KeyClick(f()->CheckListBox1->Widget(), Qt::Key_Escape);
    EXPECT_FALSE(f()->ImportMode) << "Escape leaves import mode; the program goes on";
    EXPECT_TRUE(f()->Visible());
    EXPECT_TRUE(HasFocus(f()->Edit1));
    EXPECT_TRUE(f()->ListBox2->MultiSelect());
    // A was selected too before the import, but that merged view does not come back: the target B
    // is shown alone.
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"b1"}));
    EXPECT_EQ(f()->ListBox2->SelCount(), 1);
    for (TControl* c :
         std::initializer_list<TControl*>{f()->Panel3, f()->Edit3, f()->Button2, f()->Panel2, f()->SpeedButton1,
                                          f()->SpeedButton3, f()->SpeedButton4, f()->SpeedButton5})
        EXPECT_TRUE(c->Visible()) << c->Name();
    EXPECT_FALSE(f()->SpeedButton11->Visible());
    EXPECT_FALSE(f()->ComboBox1->Visible());
    // The window shrinks by timer ticks as it grew, so the browser's lists and drive box are
    // checked for being hidden once it is back at its old height.
    Ticks(200);
    EXPECT_EQ(f()->Height(), h);
    EXPECT_FALSE(f()->DirectoryListBox1->Visible());
    EXPECT_FALSE(f()->FileListBox1->Visible());
    EXPECT_FALSE(f()->DriveComboBox1->Visible());
    EXPECT_TRUE(f()->ListBox3->Visible());
}

// "Hľadaj" and "Edituj" share a place; leaving import mode shows both, and
// "Hľadaj", above, must be all that is seen, by each way out.
TEST_F(Import, LeavingShowsOnlyTheSearchLabel) {
    Start();
    QWidget* window = f()->Widget();
    const QRect label = f()->Panel2->Widget()->geometry();
    ASSERT_EQ(label, f()->Panel4->Widget()->geometry());
    // This picture of the label in search mode is what each way out has to reproduce, pixel for
    // pixel.
    const QImage searching = window->grab(label).toImage();
    DoubleClickLine(f()->CheckListBox1, 0);
    ASSERT_TRUE(f()->Panel4->Visible());
    const QImage editing = window->grab(label).toImage();
    // Were both captions drawn alike, the comparisons further down would pass no matter which
    // label lay on top.
    ASSERT_FALSE(searching == editing) << "the two captions differ in their pixels";
    KeyClick(f()->Edit3->Widget(), Qt::Key_Escape); // to the key field: the next tick ends the edit
    Tick();
    ASSERT_TRUE(f()->SearchMode);

    const std::function<void()> ways[] = {
        [&] { KeyClick(f()->CheckListBox1->Widget(), Qt::Key_Escape); },
        [&] { Press(f()->Button4); },
        [&] { Press(f()->SpeedButton10); },
    };
    for (size_t i = 0; i < std::size(ways); ++i) {
        // Each round enters import mode first. In the third, the same button is then pressed again
        // as the way out.
        Press(f()->SpeedButton10);
        ASSERT_EQ(f()->ImportMode, 1);
        ways[i]();
        ASSERT_EQ(f()->ImportMode, 0) << "way " << i;
        EXPECT_TRUE(f()->Panel2->Visible()) << "way " << i;
        // Both panels are visible after leaving, so Visible() can't tell them apart. childAt()
        // returns the topmost child at the point and so tests which one lies above.
        EXPECT_EQ(window->childAt(label.center()), f()->Panel2->Widget()) << "way " << i << ": Hľadaj lies above";
        EXPECT_TRUE(window->grab(label).toImage() == searching) << "way " << i << ": only Hľadaj is seen";
    }
}

TEST_F(Import, CheckedLinesAreAppendedToTheGroupAsTheyStand) {
    // The file has a line of 120 characters and an empty one, to show that neither is shortened,
    // skipped or reformatted on its way into a group.
    const std::string longLine(120, 'x');
    WriteText("dlhy.txt", longLine + "\r\n\r\nkratky\r\n");
    Start();
    EnterAndOpenTexts();
    EXPECT_EQ(FileNames(), (std::vector<AnsiString>{"dlhy.txt", "dva.txt", "iny.txt"}));
    ChooseFile("dva.txt");
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"alfa", "beta", "zeta"})) << "sorted";
    EXPECT_EQ(f()->Panel5->Caption(), "3");
    EXPECT_TRUE(f()->SpeedButton7->Enabled());
    EXPECT_EQ(Status(), "hidden");

    // Index 2 is zeta in the sorted list. It is checked before alfa, yet the group file gets alfa
    // first: lines are written in list order, not in the order of checking.
    ToggleLine(2);
    EXPECT_EQ(Status(), "Importuj yellow");
    EXPECT_TRUE(f()->SpeedButton11->Enabled());
    EXPECT_TRUE(HasFocus(f()->CheckListBox1)) << "the list keeps the focus";
    ToggleLine(0);
    EXPECT_EQ(f()->Panel6->Caption(), "2");
    f()->SpeedButton11->Click();
    EXPECT_EQ(ReadData("velpar1.txt"), "a1\r\na2\r\na3\r\na4\r\na5\r\nalfa\r\nzeta\r\n") << "seven lines";
    EXPECT_EQ(Status(), cp("Dokončené") + " lime");
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(f()->Panel6->Caption(), "0");
    EXPECT_TRUE(f()->SpeedButton11->Enabled());
    EXPECT_FALSE(f()->SpeedButton6->Enabled());

    // Once more with nothing checked: the same lines are written again.
    const auto inode = DataInode("velpar1.txt");
    f()->SpeedButton11->Click();
    // The content is the same as before, so a new inode is the one sign that the file was saved
    // again.
    EXPECT_NE(DataInode("velpar1.txt"), inode);
    EXPECT_EQ(ReadData("velpar1.txt"), "a1\r\na2\r\na3\r\na4\r\na5\r\nalfa\r\nzeta\r\n");
    EXPECT_EQ(Status(), cp("Dokončené") + " lime");

    ToggleLine(0);
    ToggleLine(2);
    f()->SpeedButton11->Click();
    // Five old records, two from the first import and two from this one. The third press had lines
    // checked, so it appended again, while the second had none and did not.
    EXPECT_EQ(ReadData("velpar1.txt"), "a1\r\na2\r\na3\r\na4\r\na5\r\nalfa\r\nzeta\r\nalfa\r\nzeta\r\n")
        << "nine: nothing is merged";

    // A long line and an empty one, whole, into the other group.
    ChooseFile("dlhy.txt");
    ClickGroup(1);
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"", "kratky", longLine}))
        << "the group list only chooses the target";
    f()->SpeedButton7->Click();
    EXPECT_EQ(Status(), "Importuj yellow");
    f()->SpeedButton11->Click();
    // The target changed after the file was chosen, and the lines still come from that file. They
    // follow b1 in sorted order: the empty one, kratky, then the long one, which stood first in
    // the file.
    EXPECT_EQ(ReadData("velpar2.txt"), "b1\r\n\r\nkratky\r\n" + longLine + "\r\n");
}

TEST_F(Import, MarksFollowTheFileAndTheButtons) {
    Start();
    EnterAndOpenTexts();
    ChooseFile("dva.txt");
    ToggleLine(1);
    ChooseFile("iny.txt");
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"jeden"}));
    EXPECT_EQ(f()->Panel6->Caption(), "0") << "another file drops the marks";
    // The panel still says yellow although no line is checked now. Choosing a file resets the
    // marks but not this text.
    EXPECT_EQ(Status(), "Importuj yellow") << "the status keeps its text";
    EXPECT_FALSE(f()->SpeedButton6->Enabled());

    ToggleLine(0);
    // The second toggle takes the one mark back. With nothing imported from this file there is
    // nothing left to save, so the button goes off.
    ToggleLine(0);
    EXPECT_EQ(Status(), "hidden") << "the last mark taken back";
    EXPECT_FALSE(f()->SpeedButton11->Enabled());

    ChooseFile("dva.txt");
    f()->CheckListBox1->SetFocus();
    f()->SpeedButton7->Click();
    EXPECT_EQ(Checks(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(f()->Panel6->Caption(), "3");
    // The focus was put on the list beforehand to make a move visible; a button that took it would
    // break checking by keyboard.
    EXPECT_TRUE(HasFocus(f()->CheckListBox1)) << "check all moves no focus";
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"alfa", "beta", "zeta"})) << "nor reloads";
    f()->SpeedButton6->Click();
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Status(), "hidden");
    EXPECT_FALSE(f()->SpeedButton11->Enabled());
    EXPECT_TRUE(HasFocus(f()->CheckListBox1));
}

TEST_F(Import, TheTargetGroupAndTheWayBack) {
    Start();
    EnterAndOpenTexts();
    ChooseFile("dva.txt");
    ToggleLine(0);
    ClickGroup(1);
    EXPECT_EQ(f()->CurrentGroup, 1);
    EXPECT_EQ(f()->Panel6->Caption(), "1") << "the marks stay";
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false, false}));
    // Choosing a target stores it as a plain switch does, index 1 as 2, although the main list
    // keeps showing the file.
    EXPECT_EQ(ReadData("NASTAV1.ANO"), "2\r\n");
    EXPECT_EQ(Application->Title(), AnsiString("B - ") + ProgramTitle);
    // Outside import mode this key release sends the focus to Edit1. That field is disabled here,
    // so the focus has to stay.
    KeyRelease(f()->ListBox2->Widget(), Qt::Key_Down);
    EXPECT_TRUE(HasFocus(f()->ListBox2)) << "the group list keeps the focus";
    DoubleClickLine(f()->ListBox2, 1);
    // SearchMode goes off when a rename or an edit begins, so its staying on shows that neither
    // double click started one.
    EXPECT_TRUE(f()->SearchMode) << "no rename in import mode";
    DoubleClickLine(f()->CheckListBox1, 0);
    EXPECT_TRUE(f()->SearchMode) << "file lines are not edited";

    f()->Button4->Click();
    EXPECT_FALSE(f()->ImportMode);
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"b1"})) << "the target group, alone";
    EXPECT_EQ(f()->ListBox2->SelCount(), 1);
    EXPECT_TRUE(f()->ListBox2->Selected(1));

    // Back in: the file chosen last, at once, without marks, also after the
    // folder shown was opened once more.
    f()->SpeedButton10->Click();
    OpenFolder("texty"); // the folder shown already
    // This press leaves import mode and the next one enters it again. Opening the folder already
    // shown must not make the form forget dva.txt in between.
    f()->SpeedButton10->Click();
    f()->SpeedButton10->Click();
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"alfa", "beta", "zeta"}));
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(f()->Panel5->Caption(), "3");
    EXPECT_TRUE(f()->SpeedButton7->Enabled());
    EXPECT_TRUE(f()->ListBox2->Selected(1));
    f()->SpeedButton10->Click();
    EXPECT_FALSE(f()->ImportMode) << "the same button leaves";
}

TEST_F(Import, ANewGroupBecomesTheTargetAndKeepsTheFile) {
    Start();
    EnterAndOpenTexts();
    ChooseFile("dva.txt");
    ToggleLine(1);
    // Two groups exist, so the new one has index 2 and its records go to velpar3.txt. The mark set
    // above must survive to be imported there.
    f()->SpeedButton2->Click();
    EXPECT_EQ(f()->CurrentGroup, 2);
    EXPECT_EQ(f()->ListBox2->SelCount(), 1);
    EXPECT_TRUE(f()->ListBox2->Selected(2));
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"alfa", "beta", "zeta"}));
    EXPECT_EQ(f()->Panel6->Caption(), "1");
    EXPECT_TRUE(f()->SearchMode) << "no rename starts";
    // A tick runs before the import, so anything the timer still does after the creation can't go
    // unnoticed.
    Tick();
    f()->SpeedButton11->Click();
    EXPECT_EQ(ReadData("velpar3.txt"), "beta\r\n");
}

TEST_F(Import, MasksTypedOrChosen) {
    // README has no dot, and the mask *.* must find it all the same, as on Windows. A plain
    // wildcard match would ask for the dot.
    WriteText("README", "r\r\n");
    Start();
    EnterAndOpenTexts();
    EXPECT_EQ(FileNames(), (std::vector<AnsiString>{"dva.txt", "iny.txt"}));
    QLineEdit* mask = f()->ComboBox1->Combo()->lineEdit();
    mask->selectAll();
    Type(mask, "*.*");
    // No key but the typed characters is sent, so the list must follow the text of the box by
    // itself.
    EXPECT_EQ(FileNames(), (std::vector<AnsiString>{"dva.txt", "iny.txt", "poznamky.log", "README"}));
    mask->selectAll();
    Type(mask, "*.txt;*.log");
    EXPECT_EQ(FileNames(), (std::vector<AnsiString>{"dva.txt", "iny.txt", "poznamky.log"}));
    f()->ComboBox1->Combo()->setCurrentIndex(5); // "*.log"
    EXPECT_EQ(FileNames(), (std::vector<AnsiString>{"poznamky.log"}));
}

TEST_F(Import, EachDriveRemembersItsDirectory) {
    QTemporaryDir other;
    const AnsiString D = QFile::encodeName(other.path()).toStdString();
    QDir(other.path()).mkpath("x");
    {
        QFile note(other.path() + "/x/d.txt");
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("d\r\n");
    }
    // The third volume names a folder that does not exist, to have a drive in the box that can't
    // be opened.
    platform::testing::SetMountedVolumes({WorkDir(), D, WorkDir() + "/missing"});
    Start();
    EXPECT_EQ(Lines(f()->ListBox4), (std::vector<AnsiString>{WorkDir(), D, WorkDir() + "/missing"}));
    EnterAndOpenTexts();
    // ListBox4 keeps one directory for each drive. Opening texty replaced the first entry, the
    // working directory, with the folder's path.
    EXPECT_EQ((*f()->ListBox4->Items())[0], Texts());
    QComboBox* drives = f()->DriveComboBox1->Combo();
    drives->setCurrentIndex(1);
    EXPECT_EQ(f()->DirectoryListBox1->Directory(), D) << "a drive not shown yet opens at its root";
    OpenFolder("x");
    drives->setCurrentIndex(0);
    EXPECT_EQ(f()->DirectoryListBox1->Directory(), Texts());
    EXPECT_EQ(f()->FileListBox1->Directory(), Texts());
    EXPECT_EQ(FileNames(), (std::vector<AnsiString>{"dva.txt", "iny.txt"}));
    // Back on the second drive, the list opens at x and not at the root, because opening x was
    // remembered for that drive while the first one was shown.
    drives->setCurrentIndex(1);
    EXPECT_EQ(f()->DirectoryListBox1->Directory(), D + "/x");

    ChooseFile("d.txt");
    // The directory list, the file list and the box all have to return to the second drive; if one
    // of them moved on, they would show different places.
    drives->setCurrentIndex(2);
    ASSERT_EQ(Messages.size(), 1u) << "a drive that cannot be opened";
    EXPECT_EQ(f()->FileListBox1->FileName(), "d.txt") << "the chosen file stays chosen";
    EXPECT_EQ(f()->DirectoryListBox1->Directory(), D + "/x") << "the lists stay";
    EXPECT_EQ(f()->FileListBox1->Directory(), D + "/x");
    EXPECT_EQ(f()->DriveComboBox1->Text(), D) << "and so does the box";
}

TEST_F(Import, UtfEightFilesAreStoredAsWindows1250) {
    // The literal is split after \x8D because a hex escape takes in every hex digit that follows,
    // and the a of the next word is one.
    WriteText("utf8.txt", "\xC5\xA1\xC3\xA1lka \xC4\x8D"
                          "aju\r\n");                                   // "šálka čaju"
    // 9A can't begin a character in UTF-8, so these bytes are not valid as such and have to be
    // kept as they are.
    WriteText("cp1250.txt", "\x9A\xE1lka\r\n");                         // "šálka", already the code page's
    // The length is given because a string built from the bare literal would end at the NUL. The
    // 15 bytes are 4 for ab, 7 up to the end of the ef line and 4 for gh.
    WriteText("binary.txt", std::string("ab\r\ncd\0ef\r\ngh\r\n", 15)); // up to the NUL
    Start();
    EnterAndOpenTexts();
    ChooseFile("utf8.txt");
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{cp("šálka čaju")}));
    f()->SpeedButton7->Click();
    f()->SpeedButton11->Click();
    ChooseFile("cp1250.txt");
    f()->SpeedButton7->Click();
    f()->SpeedButton11->Click();
    EXPECT_EQ(ReadData("velpar1.txt"),
              "a1\r\na2\r\na3\r\na4\r\na5\r\n" + cp("šálka čaju") + "\r\n" + cp("šálka") + "\r\n");
    ChooseFile("binary.txt");
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"ab", "cd"}));
}

TEST_F(Import, AFileThatCannotBeReadLeavesTheList) {
    WriteText("zmizne.txt", "z\r\n");
    Start();
    EnterAndOpenTexts();
    ChooseFile("dva.txt");
    ToggleLine(1);
    // The file list was filled earlier and still shows the name, so it can be clicked although the
    // file is gone.
    QFile::remove(QString::fromStdString(Texts() + "/zmizne.txt"));
    ChooseFile("zmizne.txt");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("zmizne.txt"), std::string::npos) << Messages[0];
    // The failed read must happen before the list is touched: the lines and the mark of dva.txt
    // are still there.
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"alfa", "beta", "zeta"}));
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(f()->Panel5->Caption(), "3");

    // Entering again with that file chosen: import mode is on, the list
    // empty with counters that say so, and the mask box stays hidden until
    // the next visit.
    Press(f()->SpeedButton10);
    ClickGroup(0);
    // A mark set in the group's view makes the counter 1, so the zeros expected after entering
    // show that it was really reset.
    ToggleLine(0);
    ASSERT_EQ(f()->Panel6->Caption(), "1");
    Press(f()->SpeedButton10);
    EXPECT_EQ(Messages.size(), 2u);
    EXPECT_TRUE(f()->ImportMode);
    EXPECT_EQ(f()->CheckListBox1->Items()->Count(), 0);
    EXPECT_FALSE(f()->ComboBox1->Visible());
    EXPECT_EQ(f()->MarkedCount, 0);
    EXPECT_EQ(f()->Panel6->Caption(), "0");
    EXPECT_EQ(f()->Panel5->Caption(), "0");
    EXPECT_EQ(f()->SelectedGroupCount(), f()->ListBox2->SelCount());
    EXPECT_EQ(f()->Panel19->Caption(), "1");
}

TEST_F(Import, ALargeFileIsReadAsideAndShownWhole) {
    // Above the size read on a thread of its own, in no order.
    std::vector<AnsiString> lines;
    std::string bytes;
    for (int i = 0; i < 24000; ++i) {
        const int n = (i * 7919) % 24000;
        lines.push_back(" kl" + std::to_string(n) + std::string(40, 'x') + "\x9a" + std::to_string(i));
        bytes += lines.back() + "\r\n";
    }
    ASSERT_GT(static_cast<long long>(bytes.size()), TForm1::LargeImportFile);
    WriteText("velky.txt", bytes);
    WriteText("zamknuty.txt", bytes);
    Start();
    EnterAndOpenTexts();
    ChooseFile("velky.txt");
    TStrings expected;
    expected.SetSorted(true);
    expected.Assign(lines);
    EXPECT_EQ(Lines(f()->CheckListBox1), expected.Lines());
    EXPECT_EQ(f()->Panel5->Caption(), "24000");

#ifndef _WIN32 // a file the user may not read, as Linux makes it
    ASSERT_EQ(chmod((Texts() + "/zamknuty.txt").c_str(), 0), 0);
    {
        WithoutOverride asUser;
        ChooseFile("zamknuty.txt");
    }
    ASSERT_EQ(Messages.size(), 1u) << "the error of the reading thread is shown";
    EXPECT_EQ(f()->Panel5->Caption(), "24000");
    EXPECT_EQ(f()->CheckListBox1->Items()->Count(), 24000);
#endif
}

#ifndef _WIN32 // a full disk and file rights as Linux makes them
TEST_F(Import, AGroupThatCannotBeWrittenKeepsTheMarks) {
    Start();
    EnterAndOpenTexts();
    ChooseFile("dva.txt");
    ToggleLine(0);
    const std::string before = ReadData("velpar1.txt");
    {
        DiskFull full(8);
        Press(f()->SpeedButton11);
    }
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(ReadData("velpar1.txt"), before);
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Status(), "Importuj! red");
    // Once there is room, the same button imports them.
    Press(f()->SpeedButton11);
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_EQ(ReadData("velpar1.txt"), before + "alfa\r\n");
    EXPECT_EQ(Status(), cp("Dokončené lime"));
}
#endif

TEST_F(Import, AnEmptyFileLeavesNothingToCheck) {
    WriteText("prazdny.txt", "");
    Start();
    EnterAndOpenTexts();
    ChooseFile("prazdny.txt");
    EXPECT_EQ(f()->Panel5->Caption(), "0");
    // The button is looked at after a tick, so the timer has had its chance to adjust it to the
    // empty list.
    Tick();
    EXPECT_FALSE(f()->SpeedButton7->Enabled());
}

TEST_F(Import, AnEditInProgressEndsUnwrittenOnTheWayIn) {
    Start();
    DoubleClickLine(f()->CheckListBox1, 0);
    ASSERT_FALSE(f()->SearchMode);
    f()->SpeedButton10->Click();
    EXPECT_TRUE(f()->SearchMode);
    // The focus goes to the file list, not on to a check box that a stray
    // Space would toggle.
    EXPECT_TRUE(HasFocus(f()->FileListBox1));
    // With no focused widget the key press below would go to a null pointer, so the test stops
    // here instead.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    KeyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(f()->CheckBox1->Checked()) << "Vždy navrchu stays as it was";
    f()->SpeedButton10->Click();
    // The record being edited must still read a1 on disk after the way in and out again.
    EXPECT_EQ(ReadData("velpar1.txt"), "a1\r\na2\r\na3\r\na4\r\na5\r\n");
}

} // namespace
