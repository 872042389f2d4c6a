// Program entry: the application object, its title and the main form.
#include "app/program.h"
#include "platform/files.h"
#include "storage/read_ahead.h"

int main(int argc, char** argv) {
    // The current group read and sorted while Qt starts and the form's
    // controls are made.
    storage::ReadAhead ahead(platform::GetCurrentDir());
    TApplication app(argc, argv);
    return RunProgram();
}
