#include "app/program.h"

#include "app/form1.h"
#include "platform/browse.h"
#include "platform/files.h"
#include "platform/instance.h"
#include "storage/data_files.h"
#include "storage/read_ahead.h"

int RunProgram(const std::function<void(TForm1*)>& created) {
    try {
        Application->Initialize();
        Application->SetTitle(ProgramTitle);
        // Two windows on one DATA would save over each other's records: a
        // second start shows the first window instead.
        TInstanceLock instance(storage::DataDirOf(platform::GetCurrentDir()));
        if (instance.HeldElsewhere()) {
            // The group read ahead is of no use here.
            storage::ReadAhead::CancelRunning();
            if (!instance.AskOtherToShow())
                Application->ShowMessage(platform::Cp1250(
                    "Brevalo už beží s týmito údajmi. Druhé spustenie sa končí, aby sa záznamy navzájom neprepísali."));
            return 0;
        }
        // Only what the first paint needs comes before it; the rest follows
        // at once after it. The lock above is taken before anything is
        // read or written; a second start that comes before the socket
        // listens tries again for a while.
        TForm1::DeferToFirstPaint = true;
        platform::HoldVolumeList(true);
        Application->CreateForm(Form1);
        platform::HoldVolumeList(false);
        // Run as a handler: what it raises is shown like any other error.
        instance.OnShowRequested = [] {
            platform::Dispatch([] {
                if (Form1) Form1->ShowForAnotherStart();
            });
        };
        platform::AfterFirstPaint(Form1->Widget(), [&instance] {
            instance.Listen();
            if (Form1) Form1->AfterFirstPaint();
        });
        if (created) created(Form1);
        Application->Run();
    } catch (const std::exception& e) {
        // In practice a start-up that failed: shown, then the program ends.
        Application->ShowException(e);
    }
    return 0;
}
