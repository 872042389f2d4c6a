// The periodic tick: the clock, the characters-left counter, abandoning an
// edit, keeping the strip open, the dedication, the deferred rename, buttons
// with nothing to act on, and the strip's animation.
#include "app/form1.h"
#include "platform/clock.h"

namespace {
// ListBox3's heights: 15-pixel lines and the border. 49, 64 and 79 show 3,
// 4 and 5 lines, 95 six; it shrinks back to 34.
constexpr int ShowsThree = 49, ShowsFour = 64, ShowsFive = 79, ShowsSix = 95, Shrunk = 34;
// The window's outer height in import mode's full browser, and normally.
constexpr int ImportHeight = 322, NormalHeight = 284;
} // namespace

void TForm1::Timer1Timer(TObject*) {
    // A group read or written aside: nothing here may touch DATA or the
    // lists until it is done.
    if (WorkingAside) return;

    // Clock.
    Panel15->SetCaption(platform::TimeText());

    // About once a second: what a file-sync engine brought from another
    // computer, merged in while nothing is being edited.
    if (++SyncCheckTicks >= SyncCheckEvery) {
        SyncCheckTicks = 0;
        if (!ImportMode && SearchMode && !Panel12->Visible()) MergeSynced();
    }

    // Characters left in the focused record field.
    if (Edit1->Focused())
        Panel32->SetCaption(platform::IntToStr(15 - static_cast<long long>(Edit1->Text().size())));
    else if (Edit2->Focused())
        Panel32->SetCaption(platform::IntToStr(54 - static_cast<long long>(Edit2->Text().size())));
    else
        Panel32->SetCaption("-");

    // An edit lasts while the focus stays in the edit line or on "&O.K.".
    if (!Edit3->Focused() && !Button2->Focused() && !SearchMode && !ImportMode) ReturnToSearch();

    // The strip stays open while the result list has the focus.
    if (ListBox3->Focused() && (StripState == Strip::Idle || StripState == Strip::Shrinking) &&
        (ListBox3->LineCount() > 2 || ImportMode))
        StripState = Strip::Growing;

    // The dedication shows for 101 ticks.
    if (Panel28->Visible()) ++DedicationTicks;
    if (DedicationTicks == 101) Panel28->Hide();

    // A rename deferred from start-up or from deleting the last group.
    if (FirstRunRename) {
        BeginGroupRename();
        FirstRunRename = false;
    }

    // Nothing to print or check.
    if (CheckListBox1->Items()->Count() == 0) {
        SpeedButton5->SetEnabled(false);
        SpeedButton7->SetEnabled(false);
    }
    if (ListBox3->LineCount() == 0) SpeedButton8->SetEnabled(false);

    // The strip: one pixel a tick.
    if (StripState == Strip::Growing && (ListBox3->Height() < ShowsSix || ImportMode)) {
        // A, grow.
        SetHeight(Height() + 1);
        if (!ImportMode) {
            ListBox3->SetHeight(ListBox3->Height() + 1);
        } else {
            DirectoryListBox1->SetHeight(DirectoryListBox1->Height() + 1);
            FileListBox1->SetHeight(FileListBox1->Height() + 1);
        }
        const int h = ListBox3->Height();
        if ((FoundCount == 3 && h >= ShowsThree) || (FoundCount == 4 && h >= ShowsFour) ||
            (FoundCount == 5 && h >= ShowsFive))
            StripState = Strip::Grown;
        else if (ImportMode && Height() >= ImportHeight)
            StripState = Strip::Grown;
    } else if (StripState == Strip::Shrinking &&
               (ListBox3->Height() > Shrunk || (!ImportMode && Height() > NormalHeight))) {
        // B, shrink.
        if (ListBox3->Height() > Shrunk) {
            ListBox3->SetHeight(ListBox3->Height() - 1);
        } else {
            DirectoryListBox1->SetHeight(DirectoryListBox1->Height() - 1);
            FileListBox1->SetHeight(FileListBox1->Height() - 1);
        }
        SetHeight(Height() - 1);
    } else if (!ImportMode && DirectoryListBox1->Height() < 37) {
        // C, settle: the result list back in place of the import browser.
        DriveComboBox1->Hide();
        DirectoryListBox1->Hide();
        FileListBox1->Hide();
        ListBox3->Show();
    }

    // A window hidden to the notification area comes back when the area goes
    // away (its host ended): nothing else could bring it back.
    if (HiddenToTray && !platform::NotificationAreaAvailable()) RestoreFromTray();
}

void TForm1::ListBox3MouseMove(TObject*, TShiftState, int, int) {
    if (!ListBox3->Focused() && (StripState == Strip::Idle || StripState == Strip::Shrinking) &&
        ListBox3->LineCount() > 2)
        StripState = Strip::Growing;
}

// The form's free area, the main list and "&O.K." close the strip.
void TForm1::FormMouseMove(TObject*, TShiftState, int, int) {
    if (!ListBox3->Focused() && !ImportMode) StripState = Strip::Shrinking;
}

void TForm1::CheckListBox1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
    FormMouseMove(Sender, Shift, X, Y);
}

void TForm1::Button2MouseMove(TObject* Sender, TShiftState Shift, int X, int Y) { FormMouseMove(Sender, Shift, X, Y); }
