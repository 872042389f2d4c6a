#pragma once
// The program's pictures (the glyphs, icons and images of its resources),
// decoded on a thread of their own while the form is being made: their XPM
// text costs about a millisecond to read, a millisecond the start-up need
// not wait for.
#include <QPixmap>

namespace platform {

// Starts decoding every picture of the resources (which must be registered
// by then) on a thread of its own. Once only; later calls do nothing.
void DecodePicturesAside();

// The picture of a resource: the one decoded aside (waiting for that to
// end), or decoded now.
QPixmap Picture(const char* resource);

} // namespace platform
