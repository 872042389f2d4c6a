// Reading and writing a list's lines, and the one routine that replaces files.
#include "platform/files.h"
#include "platform/strings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using platform::JoinLines;
using platform::SplitLines;
using Lines = std::vector<AnsiString>;

TEST(SplitLines, LineEndsNulAndFinalLineEnd) {
    struct Case {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\n\r", {"a", ""}},     // LF ends "a", the lone CR an empty line
        {"a\r\n\r\n", {"a", ""}}, // only the last line end adds nothing
        {"\r\n", {""}},
        {"\n\n\n", {"", "", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {std::string("a\0b\r\nc", 6), {"a"}}, // NUL ends the text
        {std::string("\0x", 2), {}},
        {"  lead and trail  \r\n", {"  lead and trail  "}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.bytes), c.lines) << "bytes: " << c.bytes;
}

TEST(SplitLines, HighBytesStayAsTheyAre) {
    std::string all;
    for (int b = 0x80; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
    const Lines lines = SplitLines(all + "\r\n" + all);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], all);
    EXPECT_EQ(JoinLines(lines), all + "\r\n" + all + "\r\n");
}

TEST(JoinLines, EveryLineEndsInCrLf) {
    EXPECT_EQ(JoinLines({}), "");
    EXPECT_EQ(JoinLines({""}), "\r\n");
    EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

class FileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    AnsiString path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
    static std::string read(const AnsiString& p) {
        QFile f(QString::fromStdString(p));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
    }
};

TEST_F(FileTest, StringsRoundTripThroughAFile) {
    TStrings list;
    list.Assign({"one", "\x8a\x9e\xe8", ""});
    list.SaveToFile(path("f.txt"));
    EXPECT_EQ(read(path("f.txt")), "one\r\n\x8a\x9e\xe8\r\n\r\n");
    TStrings back;
    back.LoadFromFile(path("f.txt"));
    EXPECT_EQ(back.Lines(), list.Lines());
}

TEST_F(FileTest, MissingFileRaisesTheFileError) {
    TStrings list;
    try {
        list.LoadFromFile(path("nothing.txt"));
        FAIL() << "no exception";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("nothing.txt"), std::string::npos) << e.what();
    }
}

// A full disk, made with the file size limit (which stops root too): the
// write fails, the error is raised and the old file stays as it was.
TEST_F(FileTest, FailedReplaceLeavesTheOldFileWhole) {
    const AnsiString p = path("group.txt");
    platform::ReplaceWholeFile(p, "old content\r\n");

    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    bool raised = false;
    try {
        platform::ReplaceWholeFile(p, std::string(4096, 'x'));
    } catch (const EFileError&) {
        raised = true;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(raised);
    EXPECT_EQ(read(p), "old content\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"group.txt"}) << "no temporary file left";
}

TEST_F(FileTest, WorkFileProbesCreatesAndWrites) {
    TWorkFile wf;
    const AnsiString p = path("NASTAV.ANO");
    EXPECT_FALSE(wf.CanOpenForReading(p));
    EXPECT_TRUE(wf.WriteText(p, "1 1"));
    EXPECT_EQ(read(p), "1 1");
    EXPECT_TRUE(wf.CreateEmpty(p)); // appending keeps what is there
    EXPECT_EQ(read(p), "1 1");
    EXPECT_TRUE(wf.CanOpenForReading(p));
    EXPECT_FALSE(wf.WriteText(path("no/such/dir/x"), "1"));
}
