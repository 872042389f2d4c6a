// The tick: clock, characters left, buttons with nothing to act on, the
// dedication, and the strip that grows and shrinks with the window.
#include "form/form_fixture.h"
#include "platform/clock.h"
#include "platform/testing.h"

#include <QDateTime>

namespace {

class Ticking : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        std::vector<std::string> lines;
        for (int i = 1; i <= 9; ++i)
            lines.push_back(" k" + std::to_string(i) + "              - hit " + std::to_string(i));
        WriteGroups({{"Skupina", lines}, {"Prazdna", {}}});
        WriteData("NASTAV1.ANO", "1");
        WriteData("NASTAV.ANO", "1 1");
    }
    void TearDown() override {
        platform::testing::SetClock(nullptr);
        FormTest::TearDown();
    }
};

TEST_F(Ticking, ClockAndCharactersLeft) {
    platform::testing::SetClock([] { return QDateTime(QDate(2026, 12, 22), QTime(9, 5, 7)); });
    Start();
    f()->Edit1->SetFocus();
    TypeInto(f()->Edit1, "abcdefghij");
    Tick();
    EXPECT_EQ(f()->Panel32->Caption(), "5");
    // Hours, minutes and seconds as the locale writes them; no time zone.
    EXPECT_NE(f()->Panel15->Caption().find("05:07"), std::string::npos) << f()->Panel15->Caption();
    EXPECT_EQ(f()->Panel15->Caption().find("UTC"), std::string::npos) << f()->Panel15->Caption();
    TypeInto(f()->Edit2, "xyz");
    Tick();
    EXPECT_EQ(f()->Panel32->Caption(), "51");
    f()->CheckListBox1->SetFocus();
    Tick();
    EXPECT_EQ(f()->Panel32->Caption(), "-");
}

TEST_F(Ticking, ButtonsWithNothingToActOnAreDisabled) {
    Start();
    ClickGroup(1); // the empty group
    EXPECT_TRUE(f()->SpeedButton7->Enabled());
    Tick();
    EXPECT_FALSE(f()->SpeedButton5->Enabled());
    EXPECT_FALSE(f()->SpeedButton7->Enabled());
    f()->SpeedButton8->SetEnabled(true);
    Tick();
    EXPECT_FALSE(f()->SpeedButton8->Enabled()) << "the result list is empty";
}

TEST_F(Ticking, TheDedicationShowsFor101Ticks) {
    Start();
    f()->Panel28->Show(); // as a double click on "2004" does
    Ticks(100);
    EXPECT_TRUE(f()->Panel28->Visible());
    EXPECT_EQ(f()->DedicationTicks, 100);
    Tick();
    EXPECT_FALSE(f()->Panel28->Visible());
    EXPECT_EQ(f()->DedicationTicks, 101);
    Ticks(5);
    EXPECT_EQ(f()->DedicationTicks, 101) << "counts only while it shows";
}

// Hovering over the result list grows it and the window one pixel a tick
// until the found lines show (3, 4, 5) or six lines do; moving onto the main
// list shrinks both back.
TEST_F(Ticking, TheStripGrowsToShowTheResultsAndShrinksBack) {
    Start();
    const int formHeight = f()->Height();
    ASSERT_EQ(formHeight, 284);
    ASSERT_EQ(f()->ListBox3->Height(), 35);

    struct Grow {
        int found;
        int height;
    };
    for (const Grow g : {Grow{3, 49}, Grow{4, 64}, Grow{5, 79}, Grow{9, 95}}) {
        // Results of g.found lines: the first g.found records, by their keys.
        std::vector<AnsiString> lines;
        for (int i = 1; i <= g.found; ++i) lines.push_back("Skupina  ->   k" + std::to_string(i));
        f()->ListBox3->Items()->Assign(lines);
        f()->FoundCount = g.found;
        MoveMouseOver(f()->ListBox3);
        EXPECT_EQ(f()->StripState, TForm1::Strip::Growing);
        Ticks(200);
        EXPECT_EQ(f()->ListBox3->Height(), g.height) << g.found << " found";
        EXPECT_EQ(f()->Height(), formHeight + (g.height - 35)) << g.found << " found";
        MoveMouseOver(f()->CheckListBox1);
        EXPECT_EQ(f()->StripState, TForm1::Strip::Shrinking);
        Ticks(200);
        EXPECT_EQ(f()->ListBox3->Height(), 34);
        EXPECT_EQ(f()->Height(), formHeight - 1) << "one pixel below the form's height, as the list";
    }
}

TEST_F(Ticking, TwoResultsOrNoneNeverOpenTheStrip) {
    Start();
    f()->Edit3->SetText("hit 1"); // one line
    MoveMouseOver(f()->ListBox3);
    Ticks(50);
    EXPECT_EQ(f()->ListBox3->Height(), 35);
    f()->Edit3->SetText("zzz"); // "Žiaden nález."
    MoveMouseOver(f()->ListBox3);
    Ticks(50);
    EXPECT_EQ(f()->ListBox3->Height(), 35);
    EXPECT_EQ(f()->StripState, TForm1::Strip::Idle);
}

TEST_F(Ticking, FocusKeepsTheStripOpenAndTheFormsFreeAreaClosesIt) {
    Start();
    f()->Edit3->SetText("hit");
    ASSERT_EQ(f()->FoundCount, 9);
    f()->ListBox3->SetFocus();
    Tick();
    EXPECT_EQ(f()->StripState, TForm1::Strip::Growing);
    Ticks(100);
    EXPECT_EQ(f()->ListBox3->Height(), 95);
    MoveMouseOver(f()->CheckListBox1);
    EXPECT_EQ(f()->StripState, TForm1::Strip::Growing) << "the list has the focus";
    f()->Edit1->SetFocus();
    MoveMouseOver(f()->Panel10); // a panel on the form: not the form's free area
    EXPECT_EQ(f()->StripState, TForm1::Strip::Growing);
    f()->FormMouseMove(nullptr, TShiftState(), 0, 0);
    EXPECT_EQ(f()->StripState, TForm1::Strip::Shrinking);
    Ticks(100);
    EXPECT_EQ(f()->ListBox3->Height(), 34);
}

} // namespace
