// The search while typing in the edit line, and the result list's keys.
#include "app/form1.h"
#include "search/fold.h"
#include "search/results.h"
#include "search/snapshots.h"

void TForm1::Search() {
    // An empty search text finds nothing.
    const AnsiString needle = search::FoldText(Edit3->Text());
    auto results = std::make_shared<search::Results>();
    if (!needle.empty()) {
        // Every group, in the group list's order; its lines in file order.
        // The files are taken in order (a file that cannot be read stops
        // the search with what was found before it), then searched side by
        // side.
        std::vector<std::shared_ptr<const search::FoldedText>> texts;
        std::exception_ptr unread;
        SearchFiles->Refresh();
        try {
            for (int i = 0; i < ListBox2->Items()->Count(); ++i) texts.push_back(SearchFiles->Get(GroupFileName(i)));
        } catch (...) {
            unread = std::current_exception();
        }
        std::vector<const search::FoldedText*> plain;
        plain.reserve(texts.size());
        for (const auto& t : texts) plain.push_back(t.get());
        std::vector<std::vector<std::uint32_t>> lines;
        search::FindLinesInEach(plain, needle, lines);
        for (size_t i = 0; i < texts.size(); ++i)
            results->AddGroup(ListBox2->Items()->Strings(static_cast<int>(i)), std::move(texts[i]),
                              std::move(lines[i]));
        if (unread) {
            if (results->Count() > 0) ListBox3->SetLineSource(results);
            std::rethrow_exception(unread);
        }
    }
    // No results: the strip says so.
    const int found = results->Count();
    if (found == 0)
        ListBox3->Items()->Add(platform::Cp1250("Žiaden nález."));
    else
        ListBox3->SetLineSource(results);
    // "Tlačiť nájdené položky" where something was found.
    if (Panel2->Visible() && found > 0) SpeedButton8->SetEnabled(true);
    // The scratch list emptied; the count shown.
    ListBox1->Clear();
    Panel3->SetCaption(platform::IntToStr(found));
    FoundCount = found;
    // The current group selected again.
    if (CurrentGroup >= 0 && CurrentGroup < ListBox2->Items()->Count()) ListBox2->SetSelected(CurrentGroup, true);
}

void TForm1::ListBox3KeyUp(TObject*, WORD&, TShiftState Shift) {
    if (Shift.Contains(ssCtrl)) return;
    Edit1->SetFocus();
    Edit1->SelectAll();
}
