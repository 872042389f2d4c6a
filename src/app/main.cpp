// Program entry: the application object, its title and the main form.
#include "app/form1.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    try {
        Application->Initialize();
        Application->SetTitle("Brevalo v. 1.4w");
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const std::exception& e) {
        // In practice a start-up that failed: shown, then the program ends.
        Application->ShowException(e);
    }
    return 0;
}
