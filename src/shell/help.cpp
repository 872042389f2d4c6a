// The help and about panel: "Pomoc" shows it, "OK" hides it and lights up
// under the mouse; the dedication behind the year.
#include "app/colours.h"
#include "app/form1.h"

using colours::Orange;
using colours::VioletBlue;

void TForm1::SpeedButton9Click(TObject*) { Panel20->Show(); }

void TForm1::Panel27Click(TObject*) {
    Panel27->SetColor(VioletBlue);
    Panel27->SetFontColor(Orange);
    Panel20->Hide();
}

void TForm1::Panel27MouseMove(TObject*, TShiftState, int, int) {
    Panel27->SetColor(Orange);
    Panel27->SetFontColor(VioletBlue);
}

void TForm1::Panel20MouseMove(TObject*, TShiftState, int, int) {
    Panel27->SetColor(VioletBlue);
    Panel27->SetFontColor(Orange);
}

// Shown for 101 ticks (the tick counts), once until re-armed.
void TForm1::Panel26DblClick(TObject*) {
    if (DedicationTicks < 100) Panel28->Show();
}

void TForm1::Panel18DblClick(TObject*) { DedicationTicks = 0; }
