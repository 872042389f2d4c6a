// The periodic tick: the duties no user action triggers.
#include "app/form1.h"

void TForm1::Timer1Timer(TObject*) {
    // 1. Clock, 2. characters left: with the search.

    // 3. An edit lasts while the focus stays in the edit line or on "&O.K.".
    if (!Edit3->Focused() && !Button2->Focused() && !SearchMode && ImportMode == 0) ReturnToSearch();

    // 4. Keeping the strip open, 5. the dedication: with the search and help.

    // 6. A rename deferred from start-up or from deleting the last group.
    if (FirstRunRename) {
        BeginGroupRename();
        FirstRunRename = false;
    }

    // 7.–9. Buttons with nothing to act on and the strip: with the search.
}
