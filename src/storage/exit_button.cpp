// "&Koniec" (also Escape): leaves import mode or the edit line, or ends the
// program.
#include "app/form1.h"

void TForm1::Button4Click(TObject*) {
    if (Panel20->Visible()) Panel20->Hide();
    if (ImportMode) {
        LeaveImportMode();
    } else if (Edit3->Focused()) {
        Edit1->SetFocus();
        Edit1->SelectAll();
    } else {
        // Every change has been written by the handler that made it.
        Close();
    }
}
