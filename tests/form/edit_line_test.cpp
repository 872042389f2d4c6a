// The edit line: editing a record line, renaming a group, and the return to
// searching.
#include "form/form_fixture.h"

#include <QTest>

namespace {

// Runs each test on two groups, the first with three records and the second with one. A test that
// needs other data writes over these files before it calls Start.
class EditLine : public FormTest {
protected:
    // The base SetUp comes first, because WriteGroups and WriteData write into the temporary
    // directory it makes.
    void SetUp() override {
        FormTest::SetUp();
        WriteGroups({{"Prva", {" alfa            - one", " beta            - two", " gama            - three"}},
                     {"Druha", {" delta           - four"}}});
        WriteData("NASTAV1.ANO", "1");
        WriteData("NASTAV.ANO", "1 1");
    }
    // Not the plain opposite of searching(): a form that has switched only some of its panels and
    // flags makes both false. Tests therefore expect the state they want to be true, not the other
    // one to be false.
    bool editing() const { return f()->Panel4->Visible() && !f()->Panel2->Visible() && !f()->SearchMode; }
    bool searching() const {
        return !f()->Panel4->Visible() && f()->Panel2->Visible() && f()->SearchMode && !f()->Button2->Enabled() &&
               f()->Button1->Default();
    }
    // Selects the old text so that the first typed character overwrites it. The text goes in as
    // key events, so the length limit applies as it does to a user's typing.
    void Replace(const QString& text) {
        f()->Edit3->SelectAll();
        Type(f()->Edit3->Widget(), text);
    }
};

TEST_F(EditLine, DoubleClickEditsTheWholeLineAndEnterWritesItInItsPlace) {
    Start();
    DoubleClickLine(f()->CheckListBox1, 1);
    EXPECT_TRUE(editing());
    EXPECT_EQ(f()->Edit3->Text(), " beta            - two");
    EXPECT_EQ(f()->Edit3->LineEdit()->selectedText().toStdString(), " beta            - two");
    EXPECT_TRUE(HasFocus(f()->Edit3));
    EXPECT_TRUE(f()->Button2->Enabled());

    Replace(" zeta            - two");
    EXPECT_TRUE(f()->Button2->Default());
    EXPECT_FALSE(f()->Button1->Default());
    KeyClick(f()->Edit3->Widget(), Qt::Key_Return);
    // The changed line stands where the old one stood; the next load sorts it.
    EXPECT_EQ(ReadData("velpar1.txt"),
              " alfa            - one\r\n zeta            - two\r\n gama            - three\r\n");
    EXPECT_TRUE(searching());
    EXPECT_EQ(f()->Edit3->Text(), "");
    EXPECT_TRUE(HasFocus(f()->Edit1));
    // Going to the other group and back loads the file again, now sorted: alfa, gama, zeta. The
    // changed line moves from index 1, where the commit wrote it, to index 2.
    ClickGroup(1);
    ClickGroup(0);
    EXPECT_EQ(f()->CheckListBox1->Items()->Strings(2), " zeta            - two");
}

TEST_F(EditLine, AnEditedCheckedLineComesBackUnchecked) {
    Start();
    ToggleLine(0);
    ToggleLine(1);
    ASSERT_EQ(f()->Panel6->Caption(), "2");
    DoubleClickLine(f()->CheckListBox1, 1);
    Replace(" beta            - 2");
    f()->Button2->Click();
    EXPECT_FALSE(f()->CheckListBox1->Checked(1));
    EXPECT_EQ(f()->Panel6->Caption(), "1");
    EXPECT_TRUE(f()->SpeedButton4->Enabled());
}

TEST_F(EditLine, RenameTakesFourteenCharactersAndUpdatesAliasAndTitle) {
    Start();
    DoubleClickLine(f()->ListBox2, 1);
    EXPECT_TRUE(editing());
    EXPECT_EQ(f()->Edit3->Text(), "Druha");
    EXPECT_EQ(f()->CurrentGroup, 1);
    // The characters arrive one by one. The first fourteen, up to the exclamation mark, fill the
    // line, and the final x is refused.
    Replace(QString::fromUtf8("Štrnásťznakov!x")); // 15 characters
    EXPECT_EQ(f()->Edit3->Text(), cp("Štrnásťznakov!"));
    KeyClick(f()->Edit3->Widget(), Qt::Key_Return);
    EXPECT_EQ(ReadData("ALIAS"), "Prva\r\n" + cp("Štrnásťznakov!") + "\r\n");
    EXPECT_EQ(Application->Title(), cp("Štrnásťznakov! - Brevalo v. 1.4w"));
    // The limit of 14 holds only while a group is renamed; a commit must give back the 73 that
    // record lines use.
    EXPECT_EQ(f()->Edit3->MaxLength(), 73);
    EXPECT_TRUE(searching());
}

TEST_F(EditLine, LeavingTheEditLineAbandonsTheEditAtTheNextTick) {
    Start();
    DoubleClickLine(f()->CheckListBox1, 0);
    Replace("lost");
    // This tick shows that the timer alone does not end an edit. Only the later one, which finds
    // the focus in Edit1, abandons it.
    Tick();
    EXPECT_TRUE(editing()) << "the focus is still in the edit line";
    f()->Edit1->SetFocus();
    Tick();
    EXPECT_TRUE(searching());
    EXPECT_EQ(f()->Edit3->Text(), "");
    EXPECT_EQ(ReadData("velpar1.txt").find("lost"), std::string::npos);

    // An abandoned rename gives the edit line back its 73 characters.
    DoubleClickLine(f()->ListBox2, 0);
    ASSERT_EQ(f()->Edit3->MaxLength(), 14);
    f()->Edit1->SetFocus();
    Tick();
    EXPECT_EQ(f()->Edit3->MaxLength(), 73);
    EXPECT_FALSE(f()->GroupRenameActive);
    EXPECT_EQ(ReadData("ALIAS"), "Prva\r\nDruha\r\n");
}

TEST_F(EditLine, ACommitEmptiesTheResultList) {
    Start();
    f()->ListBox3->Items()->Assign({"Prva  ->   alfa            - one"});
    f()->Panel3->SetCaption("1");
    DoubleClickLine(f()->CheckListBox1, 0);
    f()->Button2->Click();
    EXPECT_EQ(f()->ListBox3->Items()->Count(), 0);
    EXPECT_EQ(f()->Panel3->Caption(), "0");
    EXPECT_FALSE(f()->SpeedButton8->Enabled());
}

// Nothing to edit, no edit: an empty list, or no group selected.
TEST_F(EditLine, AnEditNeedsALine) {
    // Replaces the ALIAS from SetUp, so the form has one group, and its file is empty.
    WriteGroups({{"Prazdna", {}}});
    Start();
    DoubleClickLine(f()->CheckListBox1, 0);
    // The handler is also called directly, so that the check for a missing line is reached even if
    // a double click on empty space does not get to it.
    f()->CheckListBox1DblClick(nullptr);
    EXPECT_TRUE(searching());
    ClickGroup(0, Qt::ControlModifier); // no group selected now
    f()->BeginGroupRename();
    EXPECT_TRUE(searching());
    EXPECT_EQ(f()->Edit3->MaxLength(), 73);
}

// A record added (Alt+P does not leave the edit line) moves the lines under
// the edit; the commit must not land on another record.
TEST_F(EditLine, ACommitWritesOnlyOverTheLineItBeganWith) {
    Start();
    DoubleClickLine(f()->CheckListBox1, 1);
    Replace("edited");
    // The new record sorts before alfa, so index 1, where the edit of beta began, now holds alfa.
    // A commit that trusted the index alone would overwrite alfa.
    f()->Edit1->SetText("aaa");
    f()->Edit2->SetText("first now");
    f()->Button1Click(nullptr);
    // The focus is back in the edit line before any Tick. A tick with the focus elsewhere would
    // abandon the edit, and the commit under test would have nothing to write.
    f()->Edit3->SetFocus();
    f()->Button2->Click();
    EXPECT_EQ(ReadData("velpar1.txt").find("edited"), std::string::npos);
    EXPECT_NE(ReadData("velpar1.txt").find(" beta            - two"), std::string::npos);
    EXPECT_TRUE(searching());
}

// A double click with Shift or Ctrl first merges the groups, then renames
// the last one: from then on the main list is that group alone, so neither
// the rename nor a record added after its Escape mixes in the other group.
TEST_F(EditLine, ARenameBegunOnAMergedViewShowsTheRenamedGroupAlone) {
    for (const Qt::KeyboardModifier mod : {Qt::ShiftModifier, Qt::ControlModifier}) {
        // Does nothing on the first pass. On the second it ends the previous form before its files
        // are rewritten, which also removes the record added for the first modifier.
        Stop();
        WriteGroups({{"A", {"a1"}}, {"B", {"b1"}}});
        Start();
        ClickGroup(0);
        auto* view = static_cast<QAbstractItemView*>(f()->ListBox2->Widget());
        const QPoint at = view->visualRect(view->model()->index(1, 0)).center();
        // DoubleClickLine is not used here: it sends no modifier and leaves no room to check the
        // merged view between the click and the double click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mod, at);
        ASSERT_EQ(f()->CheckListBox1->Items()->Count(), 2) << "merged by the first click";
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, mod, at);
        ASSERT_TRUE(f()->GroupRenameActive);
        EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"b1"})) << mod;
        EXPECT_EQ(f()->ListBox2->SelCount(), 1);
        EXPECT_TRUE(f()->ListBox2->Selected(1));
        EXPECT_EQ(f()->Panel19->Caption(), "1");
        EXPECT_EQ(f()->Panel5->Caption(), "1");

        KeyClick(f()->Edit3->Widget(), Qt::Key_Escape);
        Tick();
        // The record must reach only B's file. Had the merged view survived the Escape, a1 could
        // end up in velpar2.txt or b1 in velpar1.txt, so both files are compared whole.
        TypeInto(f()->Edit1, "k");
        TypeInto(f()->Edit2, "t");
        KeyClick(f()->Edit2->Widget(), Qt::Key_Return);
        EXPECT_EQ(ReadData("velpar1.txt"), "a1\r\n") << mod;
        EXPECT_EQ(ReadData("velpar2.txt"), " k               - t\r\nb1\r\n") << mod;
    }
}

TEST_F(EditLine, FirstStartOpensTheRenameOfVelpar1AtTheFirstTick) {
    // Removes all that SetUp wrote, so the program starts with no DATA folder at all.
    QDir(QString::fromStdString(WorkDir() + "/DATA")).removeRecursively();
    Start();
    // Start itself leaves the form searching; the rename opens at the tick, which also clears
    // FirstRunRename so that it is not begun again.
    EXPECT_TRUE(f()->SearchMode);
    Tick();
    EXPECT_TRUE(editing());
    EXPECT_EQ(f()->Edit3->Text(), "Velpar1");
    EXPECT_TRUE(f()->GroupRenameActive);
    EXPECT_FALSE(f()->FirstRunRename);
    Replace("Doma");
    KeyClick(f()->Edit3->Widget(), Qt::Key_Return);
    EXPECT_EQ(ReadData("ALIAS"), "Doma\r\n");
    EXPECT_EQ(Application->Title(), "Doma - Brevalo v. 1.4w");
}

} // namespace
