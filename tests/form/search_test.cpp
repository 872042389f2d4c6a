// Searching all groups while typing in the edit line.
#include "form/form_fixture.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

// Three groups with accented records, stored as Windows-1250, the first one current at the start.
// The tests type into Edit3 and compare the lines of ListBox3, which come in the order of the
// groups and then of their records.
class Search : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        WriteGroups({{cp("Práca"), {" peter           - " + cp("Žilina"), " jana            - Zvolen"}},
                     {"Doma", {" zuzana          - chata", " mama            - " + cp("\u00C4")}},
                     {"Tretia", {" fero            - " + cp("ľudia"), " " + cp("ĽUBO") + "            - Lubica"}}});
        WriteData("NASTAV1.ANO", "1");
        WriteData("NASTAV.ANO", "1 1");
    }
    // Gathers the lines as the list shows them, so the single line "Žiaden nález." is returned
    // like a result; FoundCount tells the two apart.
    std::vector<AnsiString> results() const {
        std::vector<AnsiString> out;
        for (int i = 0; i < f()->ListBox3->LineCount(); ++i) out.push_back(f()->ListBox3->Line(i));
        return out;
    }
    void SearchFor(const QString& text) {
        // Typing adds to the text that is there, so the last search has to be cleared first. The
        // search then runs as the keys arrive.
        f()->Edit3->SetText("");
        TypeInto(f()->Edit3, text);
    }
};

TEST_F(Search, FindsInEveryGroupInOrderIgnoringCaseAndAccents) {
    Start();
    SearchFor(QString::fromUtf8("ž"));
    // A result is the group's name, "  ->  " and the record line, whose own leading blank makes
    // the third blank after the arrow. "ž" finds "Ž", "Z" and "z" alike.
    const std::vector<AnsiString> want = {
        cp("Práca") + "  ->   peter           - " + cp("Žilina"),
        cp("Práca") + "  ->   jana            - Zvolen",
        "Doma  ->   zuzana          - chata",
    };
    EXPECT_EQ(results(), want);
    EXPECT_EQ(f()->Panel3->Caption(), "3");
    EXPECT_EQ(f()->FoundCount, 3);
    EXPECT_TRUE(f()->SpeedButton8->Enabled());
    SearchFor("Z");
    EXPECT_EQ(results(), want) << "the capital finds the same lines";

    SearchFor(QString::fromUtf8("ľu"));
    EXPECT_EQ(results(), (std::vector<AnsiString>{"Tretia  ->   fero            - " + cp("ľudia"),
                                                  "Tretia  ->   " + cp("ĽUBO") + "            - Lubica"}))
        << "l, L, ľ, Ľ in that place";
    SearchFor(QString::fromUtf8("Ä"));
    EXPECT_EQ(results(), std::vector<AnsiString>{"Doma  ->   mama            - " + cp("Ä")});
    // The line is typed up to the letter so that this letter alone decides. A search for "ä" by
    // itself could also be answered by other letters in the records.
    SearchFor(QString::fromUtf8("mama            - ä"));
    EXPECT_TRUE(f()->ListBox3->LineSource() == nullptr) << "ä does not find Ä";
}

TEST_F(Search, NothingFoundAndAnEmptyText) {
    Start();
    SearchFor("xyz");
    EXPECT_EQ(results(), std::vector<AnsiString>{cp("Žiaden nález.")});
    EXPECT_EQ(f()->Panel3->Caption(), "0");
    EXPECT_EQ(f()->FoundCount, 0);
    EXPECT_FALSE(f()->SpeedButton8->Enabled());
    SearchFor("peter");
    ASSERT_EQ(f()->FoundCount, 1);
    f()->Edit3->SelectAll();
    KeyClick(f()->Edit3->Widget(), Qt::Key_Backspace);
    // An emptied text finds nothing; it does not match all lines.
    EXPECT_EQ(results(), std::vector<AnsiString>{cp("Žiaden nález.")});
    EXPECT_EQ(f()->Panel3->Caption(), "0");
}

TEST_F(Search, AnAddedRecordShowsAtOnce) {
    Start();
    SearchFor("chata");
    ASSERT_EQ(f()->FoundCount, 1);
    TypeInto(f()->Edit1, "nova");
    TypeInto(f()->Edit2, "chata pri mori");
    KeyClick(f()->Edit2->Widget(), Qt::Key_Return);
    EXPECT_EQ(f()->FoundCount, 2);
    // The new record stands first because its group does, and the search was run again without a
    // key typed in Edit3.
    EXPECT_EQ(results().front(), cp("Práca") + "  ->   nova            - chata pri mori");
    EXPECT_EQ(f()->Edit3->Text(), "chata");
}

// What the search shows is what the files hold at the keystroke, also when
// another program changed one without changing its size.
TEST_F(Search, AFileChangedByAnotherProgramIsSeen) {
    Start();
    SearchFor("zvolen");
    ASSERT_EQ(f()->FoundCount, 1);
    const std::string path = WorkDir() + "/DATA/velpar1.txt";
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::string bytes = ReadData("velpar1.txt");
    // Both words have 6 bytes, so the file keeps its size.
    bytes.replace(bytes.find("Zvolen"), 6, "Kosice");
    {
        // The inner block closes the file, which writes out QFile's buffer before the next search
        // reads it. Opening with ReadWrite does not truncate.
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)); // in place: same inode, same size
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    SearchFor("zvolen");
    // The changed file belongs to the group on show, whose list was loaded before the change. The
    // result must come from the file, not from that list.
    EXPECT_EQ(f()->FoundCount, 0);
    SearchFor("kosice");
    EXPECT_EQ(f()->FoundCount, 1);
}

TEST_F(Search, AnUnreadableGroupStopsTheSearchWithWhatItFound) {
    Start();
    ASSERT_TRUE(QFile::remove(QString::fromStdString(WorkDir() + "/DATA/velpar2.txt")));
    // A directory under the group's name makes reading fail for root too, which taking away
    // permissions would not.
    ASSERT_TRUE(QDir(QString::fromStdString(WorkDir() + "/DATA")).mkdir("velpar2.txt"));
    // One character, so one search and at most one message for it. "a" occurs in records of all
    // three groups, so lines of "Doma" would show if the search had got to them.
    SearchFor("a");
    EXPECT_EQ(Messages.size(), 1u) << "one message for the one keystroke";
    ASSERT_GE(results().size(), 1u);
    EXPECT_EQ(results().front().substr(0, 5), cp("Práca"));
    for (const auto& r : results()) EXPECT_NE(r.substr(0, 4), "Doma");
}

TEST_F(Search, ACommitEmptiesTheResultsAndKeysReturnToTheKeyField) {
    Start();
    SearchFor("a");
    ASSERT_GT(f()->FoundCount, 2);
    f()->ListBox3->SetFocus();
    KeyPress(f()->ListBox3->Widget(), Qt::Key_Down, Qt::ControlModifier);
    KeyRelease(f()->ListBox3->Widget(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(HasFocus(f()->ListBox3)) << "Ctrl still held";
    // Letting go of Ctrl, not of the arrow key, sends the focus back to the key field.
    KeyRelease(f()->ListBox3->Widget(), Qt::Key_Control);
    EXPECT_TRUE(HasFocus(f()->Edit1));
}

} // namespace
