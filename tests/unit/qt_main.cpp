// Test entry: one application object for the whole run, timers that tick
// only when a test makes them.
#include "platform/application.h"
#include "platform/components.h"
#include "platform/testing.h"

#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Headless unless told otherwise, also when ctest lists the tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::testing::SetManualTimers(true);
    // What the program keeps of DATA outside it goes to a folder of the run.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    TApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
