#pragma once
// The application object's part in working out the first fonts ahead
// (platform/fonts_ahead.cpp); nothing without fontconfig.
class QWidget;

namespace platform {

// Before Qt's application object: Qt's X plugin loaded, fontconfig's
// thread started.
void StartFontsAhead(int argc, char** argv);
// Right after it: the application's font expected, fontconfig set up.
void FontsAheadOnceApplicationMade();
// As the window first shows: no more fonts to work out; what was made
// ahead is let go after its first paint.
void NoMoreFontsExpected(QWidget* window);
// With the application object.
void EndFontsAhead();

} // namespace platform
