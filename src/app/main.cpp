// Program entry: the application object, its title and the main form.
#include "app/program.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    return RunProgram();
}
