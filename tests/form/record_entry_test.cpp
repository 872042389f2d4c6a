// Typing and adding records.
#include "form/form_fixture.h"

#include <QLineEdit>
#include <QTest>

namespace {
// Fills a key with blanks to the record line's 15 columns: "abc" gets 12, an empty key 15. The key
// must have at most 15 bytes, since 15 - key.size() is unsigned and would wrap to a huge count.
std::string pad(const std::string& key) { return key + std::string(15 - key.size(), ' '); }
} // namespace

// Starts from an empty group A in velpar1.txt and a group B with one record in velpar2.txt. SetUp
// only writes files; a test calls Start() itself, so it can still change DATA before the program
// reads it.
class RecordEntry : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        WriteGroups({{"A", {}}, {"B", {" bbb             - in B"}}});
        WriteData("NASTAV1.ANO", "1");
        WriteData("NASTAV.ANO", "1 1");
    }
    // Both fields are emptied first because a commit leaves the key in Edit1, and typing would add
    // to it. Return in Edit2 then stores the record.
    void Add(const QString& key, const QString& text) {
        f()->Edit1->SetText("");
        f()->Edit2->SetText("");
        TypeInto(f()->Edit1, key);
        TypeInto(f()->Edit2, text);
        KeyClick(f()->Edit2->Widget(), Qt::Key_Return);
    }
};

TEST_F(RecordEntry, RecordLineBytesForShortFullAndEmptyKeys) {
    Start();
    Add("abc", "hello");
    // A line is one blank, the key in 15 columns, " - ", the text and CR LF. For "abc" that makes
    // 1 + 3 + 12 = 16 bytes before the " - ".
    EXPECT_EQ(ReadData("velpar1.txt"), " abc" + std::string(12, ' ') + " - hello\r\n");
    EXPECT_EQ(f()->Edit1->Text(), "abc") << "the key stays for the next record";
    EXPECT_EQ(f()->Edit2->Text(), "");
    EXPECT_TRUE(HasFocus(f()->Edit1));

    Add("123456789012345", "full");
    Add("", "no key");
    // The lines are sorted, not kept in the order of entry: the blank of the empty key comes
    // before '1', and '1' before 'a'. Newest first would look the same here; a record added after
    // " bbb" in the tests below tells the two apart.
    EXPECT_EQ(ReadData("velpar1.txt"), std::string(" ") + pad("") + " - no key\r\n" + " " + pad("123456789012345") +
                                           " - full\r\n" + " abc" + std::string(12, ' ') + " - hello\r\n");
    EXPECT_EQ(f()->Panel5->Caption(), "3");
    EXPECT_TRUE(Messages.empty());
}

TEST_F(RecordEntry, FifteenthKeyCharacterMovesToTheText) {
    Start();
    // Fourteen characters, one short of the limit, so the focus must still be in the key.
    TypeInto(f()->Edit1, "12345678901234");
    EXPECT_TRUE(HasFocus(f()->Edit1));
    Type(f()->Edit1->Widget(), "5");
    EXPECT_TRUE(HasFocus(f()->Edit2));
    Type(f()->Edit1->Widget(), "6"); // the limit holds
    EXPECT_EQ(f()->Edit1->Text(), "123456789012345");
}

TEST_F(RecordEntry, EmptyTextAddsNothingButRewritesTheFile) {
    WriteGroups({{"A", {" k               - t"}}});
    Start();
    // The bytes do not change in this test, so the inode is what shows a save: it differs once a
    // new file has taken the old one's place. It is read after Start(), so that nothing done at
    // start-up counts.
    const auto inode = DataInode("velpar1.txt");
    TypeInto(f()->Edit1, "key");
    KeyClick(f()->Edit1->Widget(), Qt::Key_Return);
    EXPECT_TRUE(HasFocus(f()->Edit2)) << "Enter in the key moves on to the text";
    EXPECT_EQ(Lines(f()->CheckListBox1).size(), 1u);
    EXPECT_EQ(f()->Panel5->Caption(), "1");
    EXPECT_EQ(ReadData("velpar1.txt"), " k               - t\r\n");
    EXPECT_NE(DataInode("velpar1.txt"), inode) << "rewritten";
    // A text of blanks is a text.
    TypeInto(f()->Edit2, "  ");
    // The key typed above is still in Edit1, so this makes a second record of "key" and two
    // blanks.
    KeyClick(f()->Edit2->Widget(), Qt::Key_Return);
    EXPECT_EQ(Lines(f()->CheckListBox1).size(), 2u);
}

TEST_F(RecordEntry, DuplicatesAreKept) {
    Start();
    Add("k", "same");
    Add("k", "same");
    // Neither the list nor the save merges equal lines.
    EXPECT_EQ(ReadData("velpar1.txt"),
              std::string(" k              ") + " - same\r\n" + " k              " + " - same\r\n");
}

TEST_F(RecordEntry, BackspaceInAnEmptyTextReturnsToTheKey) {
    Start();
    TypeInto(f()->Edit2, "ab");
    KeyClick(f()->Edit2->Widget(), Qt::Key_Backspace);
    EXPECT_EQ(f()->Edit2->Text(), "a");
    KeyClick(f()->Edit2->Widget(), Qt::Key_Backspace);
    EXPECT_TRUE(HasFocus(f()->Edit2)) << "the field was not empty before the key";
    // The field is empty before this key, so Backspace goes back to the key, also with Shift held.
    KeyClick(f()->Edit2->Widget(), Qt::Key_Backspace, Qt::ShiftModifier);
    EXPECT_TRUE(HasFocus(f()->Edit1));
}

// From a merged view, and from the empty view that Ctrl+click on the only
// selected group leaves, the first keystroke brings back the current group.
TEST_F(RecordEntry, FirstKeystrokeInAMultiGroupOrEmptyViewReturnsToTheCurrentGroup) {
    struct View {
        const char* name;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> clicks;
        const char* selected;
    };
    // The clicks start from the selection Start() makes, which is A. Ctrl+click on B adds it and
    // gives "2"; a plain click on B and then Ctrl+click on it gives "0". B is the current group in
    // both cases.
    const View views[] = {
        {"A and B merged, B the higher line", {{1, Qt::ControlModifier}}, "2"},
        {"nothing selected", {{1, Qt::NoModifier}, {1, Qt::ControlModifier}}, "0"},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        // The turn before stored a record in B, so the files are written afresh before the
        // restart.
        WriteGroups({{"A", {}}, {"B", {" bbb             - in B"}}});
        Start();
        for (const auto& [line, mods] : v.clicks) ClickGroup(line, mods);
        ASSERT_EQ(f()->Panel19->Caption(), v.selected);
        TypeInto(f()->Edit1, "x");
        EXPECT_EQ(Lines(f()->CheckListBox1), std::vector<AnsiString>{" bbb             - in B"});
        EXPECT_EQ(f()->Panel19->Caption(), "1");
        EXPECT_EQ(f()->Panel5->Caption(), "1");
        EXPECT_TRUE(f()->ListBox2->Selected(1));
        EXPECT_FALSE(f()->ListBox2->Selected(0));
        TypeInto(f()->Edit2, "new");
        KeyClick(f()->Edit2->Widget(), Qt::Key_Return);
        // The record goes to B alone. Had the merged list still been shown at the commit, B's
        // lines could have been saved into A's file too.
        EXPECT_EQ(ReadData("velpar2.txt"), " bbb             - in B\r\n x               - new\r\n");
        EXPECT_EQ(ReadData("velpar1.txt"), "");
    }
}

// With no group selected the main list is empty; adding must not replace
// the current group's records with the one new line.
TEST_F(RecordEntry, AddingWithNoGroupSelectedKeepsTheGroupsRecords) {
    Start();
    ClickGroup(1);
    ClickGroup(1, Qt::ControlModifier); // nothing selected now
    ASSERT_EQ(f()->Panel19->Caption(), "0");
    ASSERT_TRUE(Lines(f()->CheckListBox1).empty());
    // The fields are set directly and the handler is called directly, because typing would bring
    // the current group back before the commit.
    f()->Edit1->SetText("k");
    f()->Edit2->SetText("t");
    f()->ListBox2->ClearSelection(); // as the view left it, whatever typing did
    f()->Button1Click(nullptr);
    // The old record must survive: the handler has to load B's lines again before it adds to them
    // and saves.
    EXPECT_EQ(ReadData("velpar2.txt"), " bbb             - in B\r\n k               - t\r\n");
    EXPECT_TRUE(f()->ListBox2->Selected(1));
    EXPECT_EQ(f()->Panel19->Caption(), "1");
}

TEST_F(RecordEntry, SlovakTextIsStoredAsWindows1250AndShownBack) {
    const QString text = QString::fromUtf8("ľščťžýáíéúäôň ĽŠČŤŽÝÁÍÉÚÄÔŇ");
    Start();
    Add(QString::fromUtf8("kľúč"), text);
    AnsiString expected;
    ASSERT_TRUE(platform::FromQt(text, expected));
    // The columns count Windows-1250 bytes: "kľúč" has 4, so 11 blanks follow. Counted in UTF-8 it
    // would have 7.
    EXPECT_EQ(ReadData("velpar1.txt"),
              std::string(" ") + cp("kľúč") + std::string(11, ' ') + " - " + expected + "\r\n");
    Start(); // a restart shows it back unchanged
    ASSERT_EQ(Lines(f()->CheckListBox1).size(), 1u);
    // The text is read from the Qt model, not from Items(), to check the conversion back to
    // Unicode that the view draws.
    auto* view = static_cast<QAbstractItemView*>(f()->CheckListBox1->Widget());
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), QString::fromUtf8(" kľúč            - ") + text);
}

// A character without a Windows-1250 byte becomes its nearest letter or
// goes; the rest of a paste is kept.
TEST_F(RecordEntry, CharacterWithoutAWindows1250ByteBecomesItsNearestLetterOrGoes) {
    Start();
    TypeInto(f()->Edit2, QString::fromUtf8("aжb"));
    EXPECT_EQ(f()->Edit2->Text(), "ab");
    f()->Edit2->LineEdit()->insert(QString::fromUtf8("x😀")); // a paste
    EXPECT_EQ(f()->Edit2->Text(), "abx");
    f()->Edit2->SetText("");
    f()->Edit2->LineEdit()->insert(QString::fromUtf8("Zürich, Øresund"));
    // "ü" has a Windows-1250 byte and stays; "Ø" has none and becomes "O".
    EXPECT_EQ(f()->Edit2->Text(), cp("Zürich, Oresund"));
}

// A pasted text of several lines is one record: its lines joined by spaces.
TEST_F(RecordEntry, PastedLinesMakeOneRecord) {
    Start();
    TypeInto(f()->Edit1, "k");
    f()->Edit2->SetFocus();
    f()->Edit2->LineEdit()->insert("first line\nsecond line\r\n");
    KeyClick(f()->Edit2->Widget(), Qt::Key_Return);
    // The lone LF and the CR LF pair each become one blank, which is why one blank stands at the
    // end of the text.
    EXPECT_EQ(ReadData("velpar1.txt"), " " + pad("k") + " - first line second line \r\n");
    // A line break stored inside the text would show up here, since reading the file again would
    // make two lines of it.
    Stop();
    Start();
    EXPECT_EQ(f()->CheckListBox1->Items()->Count(), 1) << "still one record after a restart";
}
