// Keyboard shortcuts of the three edit fields: the focus to the other areas
// of the window, or the window minimised. The key itself still acts in the
// field it was pressed in.
#include "app/form1.h"

namespace {
// B to Z and every code up to 0x7A: the Windows and Applications keys, the
// keypad and F1 to F11; not A, the digit row or F12.
bool inLetterRange(WORD key) { return key >= 0x42 && key <= 0x7A; }

void focusAndSelect(TEdit* edit) {
    edit->SetFocus();
    edit->SelectAll();
}
} // namespace

// The Ctrl and Shift rows of the key and text fields.
void TForm1::EntryFieldShortcuts(WORD Key, TShiftState Shift) {
    if (Shift.Contains(ssCtrl)) {
        if (Key == VK_RIGHT) focusAndSelect(Edit3);
        if (Key == VK_UP || Key == VK_DOWN || inLetterRange(Key)) ListBox2->SetFocus();
        if (Key == VK_HOME || Key == VK_END) ListBox3->SetFocus();
    }
    if (Shift.Contains(ssShift)) {
        if (Key == VK_RIGHT) focusAndSelect(Edit3);
        if (Key == VK_UP || Key == VK_DOWN) CheckListBox1->SetFocus();
    }
}

void TForm1::Edit1KeyDown(TObject*, WORD& Key, TShiftState Shift) {
    EntryFieldShortcuts(Key, Shift);
    if (Shift.Contains(ssAlt) && Key == VK_RIGHT) Application->Minimize();
}

void TForm1::Edit2KeyDown(TObject*, WORD& Key, TShiftState Shift) {
    EntryFieldShortcuts(Key, Shift);
    // Backspace in the empty text field goes back to the key.
    if (Key == VK_BACK && Edit2->Text().empty()) Edit1->SetFocus();
    if (Shift.Contains(ssAlt) && Key == VK_RIGHT) Application->Minimize();
}

void TForm1::Edit3KeyDown(TObject*, WORD& Key, TShiftState Shift) {
    if (Shift.Contains(ssCtrl)) {
        if (Key == VK_LEFT) focusAndSelect(Edit1);
        if (Key == VK_UP || Key == VK_DOWN || inLetterRange(Key)) ListBox2->SetFocus();
        if (Key == VK_HOME || Key == VK_END) ListBox3->SetFocus();
    }
    if (Shift.Contains(ssAlt)) {
        if (Key == VK_LEFT) focusAndSelect(Edit1);
        if (Key == VK_RIGHT) Application->Minimize();
    }
    if (Shift.Contains(ssShift)) {
        if (Key == VK_UP || Key == VK_DOWN) CheckListBox1->SetFocus();
    }
}
