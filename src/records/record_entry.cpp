// Typing and adding records: the key in Edit1, the text in Edit2, "&Pridaj".
#include "app/form1.h"
#include "records/record_line.h"

void TForm1::Button1Click(TObject*) {
    if (SelectedGroupCount() != 1) ReturnToCurrentGroupAlone();
    // Another computer's changes first; a group gone elsewhere gets nothing.
    if (!FollowOtherComputers()) return;
    AnsiString added;
    if (Edit2->Text().empty()) {
        // No text: nothing is added, Enter moves on to the text field.
        Edit2->SetFocus();
    } else {
        const AnsiString key = Edit1->Text();
        added = records::BuildRecordLine(key, Edit2->Text());
        CheckListBox1->Items()->Add(added);
        Edit2->SetText("");
        Edit1->SetText(key); // the key stays ready for the next record
        Edit1->SetFocus();
    }
    // Another program changed the file since it was read: the record goes
    // into the file as it is now.
    if (ChangedElsewhere(CurrentGroupFile)) {
        ReloadCurrentGroup();
        if (!added.empty()) CheckListBox1->Items()->Add(added);
    }
    Panel5->SetCaption(platform::IntToStr(CheckListBox1->Items()->Count()));
    SaveLines(CheckListBox1->Items(), CurrentGroupFile);
    SpeedButton5->SetEnabled(true);
    SpeedButton7->SetEnabled(true);
    // The results take the new line into account.
    const AnsiString query = Edit3->Text();
    Edit3->SetText("");
    Edit3->SetText(query);
}

// Both fields share this handler.
void TForm1::Edit1Change(TObject*) {
    Button1->SetDefault(true);
    if (SelectedGroupCount() != 1) ReturnToCurrentGroupAlone();
    // A full key carries the cursor on to the text.
    if (static_cast<int>(Edit1->Text().size()) == Edit1->MaxLength()) Edit2->SetFocus();
}
