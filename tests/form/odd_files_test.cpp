// What DATA may hold, met through the window: links, FIFOs, read-only and
// oversized group files. Nothing hangs, nothing is written where it must
// not be, and the user is told in Slovak which file it is.
#include "form/form_fixture.h"
#include "platform/text_lines.h"
#include "records/record_line.h"

#include <QFile>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class OddFiles : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        WriteGroups({{"A", {"a1"}}, {"B", {"b1"}}});
        WriteData("NASTAV1.ANO", "1");
        WriteData("NASTAV.ANO", "0 0");
    }
    std::string data(const std::string& name) const { return WorkDir() + "/DATA/" + name; }
    bool told(const std::string& name) const {
        for (const AnsiString& m : Messages)
            if (m.find(name) != std::string::npos) return true;
        return false;
    }
};

#ifndef _WIN32 // links, FIFOs and devices as Linux has them
// The current group's number linked to a file outside DATA: a group click
// says so and writes nothing there.
TEST_F(OddFiles, ALinkOutOfDataIsNeverWrittenThrough) {
    const std::string outside = WorkDir() + "/mine.txt";
    {
        QFile f(QString::fromStdString(outside));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("my own\n");
    }
    ASSERT_TRUE(QFile::remove(QString::fromStdString(data("NASTAV1.ANO"))));
    ASSERT_EQ(::symlink(outside.c_str(), data("NASTAV1.ANO").c_str()), 0);
    Start();
    ClickGroup(1);
    EXPECT_TRUE(told("NASTAV1.ANO"));
    QFile f(QString::fromStdString(outside));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("my own\n"));
}
#endif

#ifndef _WIN32 // links, FIFOs and devices as Linux has them
// A FIFO in a group's place: the search and a switch to it return at once
// with a message, and the window goes on.
TEST_F(OddFiles, AFifoInAGroupsPlaceFreezesNothing) {
    ASSERT_TRUE(QFile::remove(QString::fromStdString(data("velpar2.txt"))));
    ASSERT_EQ(::mkfifo(data("velpar2.txt").c_str(), 0644), 0);
    Start();
    TypeInto(f()->Edit3, "a");
    EXPECT_TRUE(told("velpar2.txt"));
    Messages.clear();
    ClickGroup(1);
    EXPECT_TRUE(told("velpar2.txt"));
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"a1"})) << "the group read before stays";
}
#endif

// A read-only group file is not rewritten, also by root: the add is
// refused with its name.
TEST_F(OddFiles, AReadOnlyGroupFileIsNotRewritten) {
    ASSERT_EQ(::chmod(data("velpar1.txt").c_str(), 0444), 0);
    Start();
    f()->Edit1->SetText("k");
    f()->Edit2->SetText("t");
    QTest::mouseClick(f()->Button1->Widget(), Qt::LeftButton);
    EXPECT_TRUE(told("velpar1.txt"));
    EXPECT_EQ(ReadData("velpar1.txt"), "a1\r\n");
}

// A group over the read limit opens with its first lines, read-only, said
// once.
TEST_F(OddFiles, AGroupOverTheLimitOpensReadOnly) {
    std::string big;
    for (int i = 0; i < 50; ++i) big += "line " + std::to_string(10 + i) + "\r\n";
    WriteData("velpar2.txt", big);
    Start();
    f()->Data.SetReadLimit(64);
    ClickGroup(1);
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(told("velpar2.txt"));
    EXPECT_EQ(f()->CheckListBox1->Items()->Count(), 7);
    f()->Edit1->SetText("k");
    f()->Edit2->SetText("t");
    QTest::mouseClick(f()->Button1->Widget(), Qt::LeftButton);
    EXPECT_EQ(Messages.size(), 2u);
    EXPECT_EQ(ReadData("velpar2.txt"), big);
}

// A group larger than what is read on the window's own thread, written by
// another program (LF line ends, no order) with one line far longer than a
// record: it opens whole and in order, the long line is not opened for
// editing, and a save writes it back byte for byte.
TEST_F(OddFiles, ALargeGroupWithAVeryLongLineIsKeptWhole) {
    std::vector<AnsiString> lines;
    std::string file;
    for (int i = 0; file.size() <= static_cast<size_t>(TForm1::LargeGroupFile); ++i) {
        lines.push_back(records::BuildRecordLine("r" + std::to_string((i * 7919) % 1000003), "some text of a record"));
        file += lines.back() + "\n";
    }
    const AnsiString longLine = records::BuildRecordLine("Dlhy", std::string(50000, 'x'));
    lines.push_back(longLine);
    file += longLine + "\n";
    WriteData("velpar2.txt", file);
    Start();
    ClickGroup(1);
    std::vector<AnsiString> want = lines;
    platform::SortLines(want);
    ASSERT_EQ(Lines(f()->CheckListBox1), want);

    const auto at = std::find(want.begin(), want.end(), longLine) - want.begin();
    f()->CheckListBox1->SetItemIndex(static_cast<int>(at));
    f()->CheckListBox1DblClick(nullptr);
    EXPECT_TRUE(f()->SearchMode) << "no edit begun";
    EXPECT_EQ(f()->Edit3->Text(), "");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find(std::to_string(longLine.size())), std::string::npos) << Messages[0];

    f()->Edit1->SetText("k");
    f()->Edit2->SetText("t");
    QTest::mouseClick(f()->Button1->Widget(), Qt::LeftButton);
    want.push_back(records::BuildRecordLine("k", "t"));
    platform::SortLines(want);
    EXPECT_EQ(ReadData("velpar2.txt"), platform::JoinLines(want));
    EXPECT_EQ(f()->CheckListBox1->Items()->Count(), static_cast<int>(want.size()));
}

} // namespace

namespace {

#ifndef _WIN32 // links, FIFOs and devices as Linux has them
// A FIFO, or a link to a device, as the current group's file or as the
// journal of a deletion: start-up returns at once, never waiting on it.
TEST_F(OddFiles, StartUpNeverWaitsOnWhatIsNoFile) {
    struct Case {
        const char* file;
        bool fifo;   // else a link to /dev/zero
        bool starts; // else start-up stops with the file named
    };
    const Case cases[] = {
        {"velpar1.txt", true, false},
        {"velpar1.txt", false, false},
        {"velpar.journal", true, true},
    };
    for (const Case& c : cases) {
        Stop();
        QFile::remove(QString::fromStdString(data(c.file)));
        if (c.fifo)
            ASSERT_EQ(::mkfifo(data(c.file).c_str(), 0644), 0);
        else
            ASSERT_EQ(::symlink("/dev/zero", data(c.file).c_str()), 0);
        Messages.clear();
        bool started = true;
        try {
            Start();
        } catch (const EFileError& e) {
            started = false;
            EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
            form_ = nullptr;
        }
        EXPECT_EQ(started, c.starts) << c.file;
        if (started) {
            EXPECT_TRUE(told(c.file)) << c.file;
        }
        QFile::remove(QString::fromStdString(data(c.file)));
        WriteGroups({{"A", {"a1"}}, {"B", {"b1"}}});
    }
}
#endif

} // namespace
