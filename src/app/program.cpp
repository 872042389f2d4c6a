#include "app/program.h"

#include "app/form1.h"

int RunProgram(const std::function<void(TForm1*)>& created) {
    try {
        Application->Initialize();
        Application->SetTitle(ProgramTitle);
        Application->CreateForm(Form1);
        if (created) created(Form1);
        Application->Run();
    } catch (const std::exception& e) {
        // In practice a start-up that failed: shown, then the program ends.
        Application->ShowException(e);
    }
    return 0;
}
