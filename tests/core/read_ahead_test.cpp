// The current group read ahead while the program starts: which file it is,
// and that its lines are taken only while the file is as it was read.
#include "core/data_dir_fixture.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "storage/read_ahead.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

class ReadAheadTest : public DataDirTest {
protected:
    AnsiString file(const std::string& name) const { return data.Dir() + name; }
    static std::vector<AnsiString> strings(const platform::SharedLines& lines) { return lines.Strings(); }
};

// The group start-up opens, from the same files, before it changes any.
TEST_F(ReadAheadTest, CurrentGroupFileAsStartUpFindsIt) {
    struct Case {
        const char* what;
        const char* alias; // nullptr: no ALIAS
        const char* index; // nullptr: no NASTAV1.ANO
        int files;         // velpar1.txt … velparN.txt
        const char* expected;
    };
    const Case cases[] = {
        {"the stored number", "A\r\nB\r\nC\r\n", "2\r\n", 3, "velpar2.txt"},
        {"beyond the groups: the last", "A\r\nB\r\n", "9", 2, "velpar2.txt"},
        {"below 1: the first", "A\r\nB\r\n", "-3", 2, "velpar1.txt"},
        {"no digits: the first", "A\r\nB\r\n", "x", 2, "velpar1.txt"},
        {"no NASTAV1.ANO: the first", "A\r\nB\r\n", nullptr, 2, "velpar1.txt"},
        {"no names: the files that follow one another", "", "3", 3, "velpar3.txt"},
        {"no ALIAS and no files", nullptr, "4", 0, "velpar1.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"ALIAS", "NASTAV1.ANO", "velpar1.txt", "velpar2.txt", "velpar3.txt"})
            QFile::remove(QString::fromStdString(in(name)));
        if (c.alias) write(in("ALIAS"), c.alias);
        if (c.index) write(in("NASTAV1.ANO"), c.index);
        for (int i = 1; i <= c.files; ++i) write(in("velpar" + std::to_string(i) + ".txt"), "x\r\n");
        EXPECT_EQ(storage::ReadAhead::CurrentGroupFile(data), file(c.expected));
    }
}

// What another program or start-up itself does to the file between the read
// ahead and the load: the lines read ahead are taken only where it did
// nothing, and the load then shows the file as it is.
TEST_F(ReadAheadTest, LinesReadAheadAreTakenOnlyFromTheFileAsItWasRead) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> meanwhile;
        bool taken;
    };
    const Case cases[] = {
        {"nothing", [](const std::string&) {}, true},
        {"replaced by a save", [](const std::string& p) { platform::ReplaceWholeFile(p, "new\r\n"); }, false},
        {"written in place, longer",
         [](const std::string& p) {
             QFile f(QString::fromStdString(p));
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("more\r\n");
         },
         false},
        {"removed", [](const std::string& p) { QFile::remove(QString::fromStdString(p)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(in("velpar1.txt"), "zeta\r\nalfa\r\n");
        storage::DataFolder::Loaded ahead = data.ReadAhead(file("velpar1.txt"), "");
        ahead.lines = platform::SharedLines::Of(ahead.bytes);
        platform::SortLines(ahead.lines.lines);
        c.meanwhile(in("velpar1.txt"));
        bool inOrder = false;
        const auto lines = data.LoadReadAhead(file("velpar1.txt"), true, std::move(ahead), inOrder);
        EXPECT_EQ(lines.has_value(), c.taken);
        EXPECT_EQ(inOrder, c.taken);
        if (lines) {
            EXPECT_EQ(strings(*lines), (std::vector<AnsiString>{"alfa", "zeta"}));
            // What is known of the file is the version read.
            EXPECT_FALSE(data.ChangedElsewhere(file("velpar1.txt")));
        }
    }
}

// The base kept for merges is compared with the file ahead, and only taken
// as compared while it is still the version compared.
TEST_F(ReadAheadTest, TheBaseIsComparedAgainWhereItChangedSince) {
    const std::string state = tmp.path().toStdString() + "/state/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(state)));
    data.SetStateFolder(state);
    struct Case {
        const char* what;
        const char* baseAtRead; // nullptr: none
        const char* baseAtLoad; // nullptr: as at the read
    };
    const Case cases[] = {
        {"the same bytes", "a\r\nb\r\n", nullptr},
        {"another version", "a\r\n", nullptr},
        {"none", nullptr, nullptr},
        {"the same, then replaced", "a\r\nb\r\n", "old\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(QString::fromStdString(state + "velpar1.txt"));
        if (c.baseAtRead) platform::ReplaceWholeFile(state + "velpar1.txt", c.baseAtRead);
        write(in("velpar1.txt"), "a\r\nb\r\n");
        const AnsiString dir = data.Dir();
        data.Open(dir);
        data.SetStateFolder(state);
        storage::DataFolder::Loaded ahead = data.ReadAhead(file("velpar1.txt"), state);
        if (c.baseAtLoad) platform::ReplaceWholeFile(state + "velpar1.txt", c.baseAtLoad);
        bool inOrder = false;
        ASSERT_TRUE(data.LoadReadAhead(file("velpar1.txt"), true, std::move(ahead), inOrder));
        EXPECT_EQ(read(state + "velpar1.txt"), "a\r\nb\r\n") << "the base is the version read";
    }
}

// The read on its thread, and the one that start-up takes from.
TEST_F(ReadAheadTest, TakenOnceAndOnlyForTheFileRead) {
    write(in("ALIAS"), "A\r\nB\r\n");
    write(in("NASTAV1.ANO"), "2");
    write(in("velpar2.txt"), "zeta\r\nalfa\r\n");
    const AnsiString work = tmp.path().toStdString();
    {
        storage::ReadAhead ahead(work);
        ahead.Finish();
        EXPECT_FALSE(storage::ReadAhead::Take(file("velpar1.txt"))) << "another file";
        EXPECT_FALSE(storage::ReadAhead::Take(file("velpar2.txt"))) << "the first call ended it";
    }
    {
        storage::ReadAhead ahead(work);
        std::optional<storage::DataFolder::Loaded> read = storage::ReadAhead::Take(file("velpar2.txt"));
        ASSERT_TRUE(read);
        EXPECT_EQ(strings(read->lines), (std::vector<AnsiString>{"alfa", "zeta"})) << "in the list's order";
        EXPECT_FALSE(storage::ReadAhead::Take(file("velpar2.txt")));
    }
    // Nothing is read for a group whose file is missing, and nothing is made.
    QFile::remove(QString::fromStdString(in("velpar2.txt")));
    {
        storage::ReadAhead ahead(work);
        EXPECT_FALSE(storage::ReadAhead::Take(file("velpar2.txt")));
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(in("velpar2.txt"))));
    EXPECT_FALSE(storage::ReadAhead::Take(file("velpar2.txt"))) << "none running";
}

} // namespace
