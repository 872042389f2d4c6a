// "Tlačiť všetko", "Tlačiť aktuálnu skupinu", "Tlačiť nájdené položky": a
// listing previewed in RichEdit1 with its sheet estimate, the print dialog,
// and printing.
#include "app/form1.h"
#include "platform/clock.h"
#include "printing/listing.h"

namespace {
constexpr int PrintedFontSize = 10; // points
} // namespace

void TForm1::PreparePreview() { RichEdit1->Lines()->Clear(); }

void TForm1::PrintPreview() {
    // The preview with its sheet estimate.
    // The lines as they will be laid out on paper: long ones wrap at the
    // column the printer's width gives the printing font.
    const long long sheets = printing::SheetEstimate(
        printing::PrintedLines(RichEdit1->Lines()->Lines(), RichEdit1->PrintColumns(PrintedFontSize)));
    Panel16->Show();
    Panel16->SetCaption(platform::IntToStr(sheets));
    RichEdit1->Show();
    // A printer error leaves the preview up and ends the command.
    if (PrintDialog1->Execute()) {
        RichEdit1->SetFontSize(PrintedFontSize);
        RichEdit1->Print(Panel4->Caption());
    }
    // Printed or not, the preview goes.
    RichEdit1->Hide();
    Panel16->Hide();
}

void TForm1::SpeedButton3Click(TObject*) {
    // An empty preview.
    PreparePreview();
    // Every group in the main list's order; CurrentGroupFile stays.
    std::vector<printing::Group> groups;
    TStrings* scratch = ListBox1->Items();
    for (int i = 0; i < ListBox2->Items()->Count(); ++i) {
        LoadLinesIfPresent(scratch, GroupFileName(i), false);
        std::vector<AnsiString> lines = scratch->TakeLines();
        platform::SortLines(lines);
        groups.push_back({ListBox2->Items()->Strings(i), std::move(lines)});
    }
    RichEdit1->Lines()->Assign(printing::GroupsListing(groups, platform::DateText(), true));
    groups.clear();
    // The dialog, then the selection shown again.
    PrintPreview();
    Repaint();
    ShowSelectedGroups();
}

void TForm1::SpeedButton5Click(TObject*) {
    // An empty preview.
    PreparePreview();
    // Each selected group through the main list.
    std::vector<AnsiString> listing;
    bool printed = false;
    const AnsiString date = platform::DateText();
    for (int i = 0; i < ListBox2->Items()->Count(); ++i) {
        if (!ListBox2->Selected(i)) continue;
        SetCurrentGroup(i);
        LoadLinesIfPresent(CheckListBox1->Items(), CurrentGroupFile);
        const TStrings* lines = CheckListBox1->Items();
        printing::AppendBlock(listing, printing::GroupHeader(lines->Count(), ListBox2->Items()->Strings(i), date),
                              lines->Lines());
        printed = true;
    }
    RichEdit1->Lines()->Assign(std::move(listing));
    // The dialog.
    PrintPreview();
    // The last printed group alone. With none selected the main list
    // held no group's lines: the current group's are loaded, so no
    // later save writes the empty list over it.
    if (printed) {
        SelectOnlyGroup(CurrentGroup);
    } else {
        ReturnToCurrentGroupAlone();
    }
    SetMarkedCount(0);
    SpeedButton4->SetEnabled(false);
    SpeedButton6->SetEnabled(false);
    SpeedButton7->SetEnabled(true);
    // The counters.
    ShowCounters();
    // The group number stored; the title follows.
    SaveGroupNumber();
    UpdateTitle();
    Repaint();
}

void TForm1::SpeedButton8Click(TObject*) {
    // An empty preview.
    PreparePreview();
    // The results as one block.
    std::vector<AnsiString> found;
    found.reserve(static_cast<size_t>(ListBox3->LineCount()));
    for (int i = 0; i < ListBox3->LineCount(); ++i) found.push_back(ListBox3->Line(i));
    RichEdit1->Lines()->Assign(printing::FoundListing(found, platform::DateText()));
    // The dialog.
    PrintPreview();
}
