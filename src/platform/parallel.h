#pragma once
// Work split over the processor's cores: a few threads kept waiting for it,
// so a keystroke's search does not pay for starting threads.
#include <cstddef>
#include <functional>

namespace platform {

// Calls work(i) for every i in [0, count), on the calling thread and the
// waiting ones, each i once and in no particular order; returns when all are
// done. The first exception thrown is rethrown here, after the rest ran.
// Calls from inside `work` run on the calling thread alone.
void ParallelFor(size_t count, const std::function<void(size_t)>& work);

// How many threads ParallelFor uses at most, the calling one included.
size_t ParallelThreads();

} // namespace platform
