// Work split over the cores: every index once, errors carried back, work
// started from inside the work done in place.
#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

TEST(Parallel, EveryIndexOnceForAnyCount) {
    for (size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{1000}}) {
        std::vector<std::atomic<int>> calls(count);
        platform::ParallelFor(count, [&](size_t i) { calls[i].fetch_add(1); });
        for (size_t i = 0; i < count; ++i) EXPECT_EQ(calls[i].load(), 1) << "index " << i << " of " << count;
    }
    EXPECT_GE(platform::ParallelThreads(), 1u);
}

TEST(Parallel, AnErrorComesBackAfterTheRestRan) {
    std::atomic<int> ran{0};
    EXPECT_THROW(platform::ParallelFor(100,
                                       [&](size_t i) {
                                           ran.fetch_add(1);
                                           if (i == 42) throw std::runtime_error("42");
                                       }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 100);
    // The threads serve the next round as before.
    std::atomic<int> again{0};
    platform::ParallelFor(50, [&](size_t) { again.fetch_add(1); });
    EXPECT_EQ(again.load(), 50);
}

TEST(Parallel, WorkStartedInsideTheWorkRunsInPlace) {
    std::vector<std::atomic<int>> calls(20 * 30);
    platform::ParallelFor(20, [&](size_t outer) {
        platform::ParallelFor(30, [&](size_t inner) { calls[outer * 30 + inner].fetch_add(1); });
    });
    for (const auto& c : calls) EXPECT_EQ(c.load(), 1);
}

} // namespace
