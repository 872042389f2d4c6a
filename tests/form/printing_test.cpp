// The three print commands: the listing previewed with its sheet estimate,
// the dialog answered through its seam, printing to a PDF file, and what
// each command does afterwards.
#include "common/disk_full.h"
#include "form/form_fixture.h"
#include "platform/clock.h"
#include "platform/testing.h"
#include "printing/listing.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

namespace {

class Printing : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        platform::testing::SetClock([] { return QDateTime(QDate(2004, 1, 28), QTime(12, 0)); });
        WriteGroups({{"A", {" b - two", " a - one"}}, {"B", {}}, {"C", {" c1", " c2", " c3", " c4", " c5"}}});
        WriteData("NASTAV1.ANO", "1");
        WriteData("NASTAV.ANO", "1 1");
    }
    void TearDown() override {
        platform::testing::AnswerPrintDialog(nullptr);
        platform::testing::SetClock(nullptr);
        FormTest::TearDown();
    }
    // The dialog's answer; what the window showed while it was open.
    struct Seen {
        bool asked = false, previewShown = false;
        std::vector<AnsiString> preview;
        AnsiString sheets;
    } seen;
    void Answer(bool confirm, const QString& pdf = {}) {
        platform::testing::AnswerPrintDialog([this, confirm, pdf](QPrinter& printer) {
            seen.asked = true;
            seen.previewShown = f()->RichEdit1->Visible() && f()->Panel16->Visible();
            seen.preview = f()->RichEdit1->Lines()->Lines();
            seen.sheets = f()->Panel16->Caption();
            if (!pdf.isEmpty()) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
            }
            return confirm;
        });
    }
    static AnsiString date() { return platform::DateText(); }
    void Click(TSpeedButton* b) {
        platform::Dispatch([b] { b->Click(); });
    }
};

TEST_F(Printing, PrintAllPreviewsEveryGroupThenShowsTheSelection) {
    Start();
    ToggleLine(0);
    Answer(false);
    Click(f()->SpeedButton3);
    ASSERT_TRUE(seen.asked);
    EXPECT_TRUE(seen.previewShown);
    const std::vector<printing::Group> groups = {
        {"A", {" a - one", " b - two"}}, {"B", {}}, {"C", {" c1", " c2", " c3", " c4", " c5"}}};
    EXPECT_EQ(seen.preview, printing::GroupsListing(groups, date(), true)) << "sorted as the main list sorts";
    EXPECT_EQ(seen.preview.size(), 16u);
    EXPECT_EQ(seen.sheets, "1");
    // Afterwards: the preview gone, the selection shown again, marks dropped.
    EXPECT_FALSE(f()->RichEdit1->Visible());
    EXPECT_FALSE(f()->Panel16->Visible());
    EXPECT_EQ(f()->Panel6->Caption(), "0");
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false}));
    EXPECT_EQ(ReadData("NASTAV1.ANO"), "1\r\n");
}

TEST_F(Printing, PrintSelectedLeavesTheLastPrintedGroupAlone) {
    Start();
    ClickGroup(0);
    ClickGroup(2, Qt::ControlModifier);
    f()->CheckListBox1->Items()->SetChecked(0, true); // a mark in the merged view
    Answer(false);
    Click(f()->SpeedButton5);
    std::vector<AnsiString> want;
    printing::AppendBlock(want, printing::GroupHeader(2, "A", date()), {" a - one", " b - two"});
    printing::AppendBlock(want, printing::GroupHeader(5, "C", date()), {" c1", " c2", " c3", " c4", " c5"});
    EXPECT_EQ(seen.preview, want) << "a header right under the previous block";
    EXPECT_EQ(f()->ListBox2->SelCount(), 1);
    EXPECT_TRUE(f()->ListBox2->Selected(2));
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{" c1", " c2", " c3", " c4", " c5"}));
    EXPECT_EQ(f()->Panel19->Caption(), "1");
    EXPECT_EQ(f()->Panel5->Caption(), "5");
    EXPECT_EQ(f()->Panel6->Caption(), "0");
    EXPECT_EQ(Checks(), std::vector<bool>(5, false)) << "marks are gone";
    EXPECT_EQ(ReadData("NASTAV1.ANO"), "3\r\n");
    EXPECT_EQ(Application->Title(), "C - Brevalo v. 1.4w");
}

// With no group selected the main list holds no group's lines; afterwards
// the current group's are shown, so a later add cannot save the empty list
// over it.
TEST_F(Printing, PrintSelectedWithNothingSelectedKeepsTheCurrentGroupsRecords) {
    Start();
    ClickGroup(0, Qt::ControlModifier);
    ASSERT_EQ(f()->ListBox2->SelCount(), 0);
    Answer(false);
    Click(f()->SpeedButton5);
    EXPECT_TRUE(seen.preview.empty());
    EXPECT_EQ(seen.sheets, "0");
    EXPECT_EQ(f()->CheckListBox1->Items()->Count(), 2);
    EXPECT_TRUE(f()->ListBox2->Selected(0));
}

TEST_F(Printing, PrintFoundPrintsTheResultsAndChangesNothingElse) {
    Start();
    ToggleLine(1);
    f()->Edit3->SetText("c");
    ASSERT_EQ(f()->FoundCount, 5);
    Answer(false);
    Click(f()->SpeedButton8);
    ASSERT_EQ(seen.preview.size(), 7u);
    EXPECT_EQ(seen.preview[0], printing::FoundHeader(5, date()));
    EXPECT_EQ(seen.preview[2], "C  ->   c1");
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true})) << "the main list stays";
    EXPECT_EQ(f()->Panel6->Caption(), "1");
}

// Printed to a PDF file: every line of the listing, in order, page after
// page, and the preview's font is 10 points from then on.
TEST_F(Printing, APrintToPdfHoldsTheListingPageByPage) {
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    std::vector<std::string> lines;
    for (int i = 0; i < 180; ++i)
        lines.push_back(" key" + std::to_string(1000 + i) + "         - line " + std::to_string(i));
    WriteGroups({{"Dlha", lines}});
    Start();
    const QString pdf = QString::fromStdString(WorkDir()) + "/listing.pdf";
    Answer(true, pdf);
    Click(f()->SpeedButton3);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    EXPECT_EQ(seen.sheets, "3") << "184 lines: 3 sheets";
    EXPECT_EQ(f()->RichEdit1->Font().Height, 10);
    ASSERT_TRUE(QFile::exists(pdf));

    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    QProcess p;
    p.start(pdftotext, {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QStringList pages = text.split(QChar('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    ASSERT_GE(pages.size(), 2) << "more lines than one sheet holds";
    std::vector<std::string> printed;
    std::vector<int> perPage;
    for (const QString& page : pages) {
        int n = 0;
        for (QString l : page.split(QChar('\n'))) {
            while (l.endsWith(QChar(' '))) l.chop(1);
            if (l.isEmpty()) continue;
            printed.push_back(l.toStdString());
            ++n;
        }
        perPage.push_back(n);
    }
    std::vector<std::string> want;
    for (const AnsiString& l : seen.preview) {
        AnsiString t = l;
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (!t.empty()) want.push_back(t);
    }
    // pdftotext lays the text out again: compare each line's words, its
    // runs of blanks taken as one.
    const auto trimmed = [](std::vector<std::string> v) {
        for (auto& s : v) {
            std::string out;
            for (char c : s)
                if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
            while (!out.empty() && out.back() == ' ') out.pop_back();
            s = out;
        }
        return v;
    };
    const auto got = trimmed(printed), expected = trimmed(want);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "line " << i;
    for (size_t i = 0; i + 1 < perPage.size(); ++i) EXPECT_EQ(perPage[i], perPage[0]) << "page " << i + 1;
    EXPECT_LE(perPage.back(), perPage[0]);
}

// Pages of a printed PDF, as pdfinfo reads them; -1 where it cannot.
int PdfPages(const QString& pdf) {
    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    if (pdfinfo.isEmpty()) return -1;
    QProcess p;
    p.start(pdfinfo, {pdf});
    if (!p.waitForFinished(30000)) return -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

// On A4 with the printer's own margins, the sheets the preview estimates
// are the sheets printed: 74 lines a sheet, and a line too long for the
// width counted by the lines it wraps into.
TEST_F(Printing, TheEstimateIsTheSheetsPrinted) {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "pdfinfo is not installed";
    struct Case {
        const char* what;
        std::vector<std::string> lines; // one group's
        const char* sheets;
    };
    const auto numbered = [](int n, size_t width) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) {
            std::string l = " k" + std::to_string(100000 + i) + " - ";
            l.resize(std::max(width, l.size()), 'x');
            v.push_back(l);
        }
        return v;
    };
    const Case cases[] = {
        {"147 listing lines", numbered(144, 40), "2"},
        {"148 listing lines", numbered(145, 40), "2"},
        {"3,154 listing lines", numbered(3151, 73), "43"},
        {"lines twice the width", numbered(60, 180), nullptr},
    };
    for (const Case& c : cases) {
        Stop();
        WriteGroups({{"G", c.lines}});
        Start();
        const QString pdf = QString::fromStdString(WorkDir()) + "/sheets.pdf";
        QFile::remove(pdf);
        Answer(true, pdf);
        Click(f()->SpeedButton3);
        ASSERT_TRUE(Messages.empty()) << c.what << ": " << Messages.front();
        if (c.sheets) {
            EXPECT_EQ(seen.sheets, c.sheets) << c.what;
        }
        EXPECT_EQ(PdfPages(pdf), std::stoi(seen.sheets)) << c.what;
    }
    EXPECT_GT(std::stoi(seen.sheets), 1) << "the long lines wrap: more than 63 lines";
}

// The page range and the copies chosen in the dialog are what comes out.
TEST_F(Printing, ThePageRangeAndCopiesAreHonoured) {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "pdfinfo is not installed";
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i) lines.push_back(" line " + std::to_string(i));
    WriteGroups({{"G", lines}}); // 203 listing lines: 3 sheets
    struct Case {
        int from, to, copies, pages;
    };
    const Case cases[] = {{0, 0, 1, 3}, {2, 2, 1, 1}, {2, 3, 1, 2}, {3, 9, 1, 1}, {0, 0, 2, 6}, {1, 1, 3, 3}};
    for (const Case& c : cases) {
        Start();
        const QString pdf = QString::fromStdString(WorkDir()) + "/range.pdf";
        QFile::remove(pdf);
        platform::testing::AnswerPrintDialog([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPrintRange(c.from ? QPrinter::PageRange : QPrinter::AllPages);
            printer.setFromTo(c.from, c.to);
            printer.setCopyCount(c.copies);
            return true;
        });
        Click(f()->SpeedButton3);
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        EXPECT_EQ(PdfPages(pdf), c.pages) << c.from << "-" << c.to << " x" << c.copies;
    }
    platform::testing::AnswerPrintDialog([](QPrinter& printer) {
        printer.setPrintRange(QPrinter::AllPages);
        printer.setFromTo(0, 0);
        printer.setCopyCount(1);
        return false;
    });
    Click(f()->SpeedButton8);
}

#ifndef _WIN32 // a full disk and file rights as Linux makes them
// Printing to a file on a full disk fails, says so, and leaves no part of a
// file: an older file of that name stays as it was.
TEST_F(Printing, APrintThatCannotBeWrittenWholeIsAnErrorAndLeavesNoPart) {
    std::vector<std::string> lines;
    for (int i = 0; i < 500; ++i) lines.push_back(" line " + std::to_string(i) + std::string(50, 'x'));
    WriteGroups({{"G", lines}});
    Start();
    const QString dir = QString::fromStdString(WorkDir()) + "/out";
    QDir().mkpath(dir);
    const QString pdf = dir + "/listing.pdf";
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older");
    }
    Answer(true, pdf);
    {
        DiskFull full(4096);
        Click(f()->SpeedButton3);
    }
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("listing.pdf"), std::string::npos) << Messages[0];
    EXPECT_TRUE(f()->RichEdit1->Visible()) << "as after any printer error";
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"listing.pdf"}) << "no part of a file is left";
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("older"));
}
#endif

// A printer that fails: its error is shown, the preview stays over the
// main list, and print all does not go on.
TEST_F(Printing, APrinterErrorIsShownAndTheRestDoesNotRun) {
    Start();
    ToggleLine(0);
    Answer(true, QString::fromStdString(WorkDir()) + "/no/such/folder/out.pdf");
    Click(f()->SpeedButton3);
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(f()->RichEdit1->Visible());
    EXPECT_TRUE(f()->Panel16->Visible());
    EXPECT_EQ(f()->Panel6->Caption(), "1") << "ShowSelectedGroups did not run";
    // The next print command hides them again.
    Answer(false);
    Click(f()->SpeedButton8);
    EXPECT_FALSE(f()->RichEdit1->Visible());
}

} // namespace
