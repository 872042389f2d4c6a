#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

// A round of work: each thread takes the next index until none is left.
struct Round {
    const std::function<void(size_t)>* work = nullptr;
    size_t count = 0;
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::exception_ptr error;
    std::mutex errorMutex;

    void run() {
        // fetch_add gives each index to one thread; relaxed order is enough, as mutex_ already
        // published the round. The counter runs past count: each thread leaves on a number that is
        // too high.
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            try {
                (*work)(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(errorMutex);
                if (!error) error = std::current_exception();
            }
            // Counts failed indexes too; otherwise Run would wait forever after an exception.
            done.fetch_add(1, std::memory_order_acq_rel);
        }
    }
};

// Set on a helper for good and on a caller during its round. It sends nested calls to the plain
// loop; in Run they would wait for the runMutex_ their own round holds.
thread_local bool insideWork = false;

// Past eight threads the searches and sorts here wait on memory.
size_t threadsToUse() { return std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), 8); }

class Pool {
public:
    Pool() {
        for (size_t k = 0; k + 1 < threadsToUse(); ++k) threads_.emplace_back([this] { serve(); });
    }
    ~Pool() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void Run(size_t count, const std::function<void(size_t)>& work) {
        // One round at a time: a second caller waits for the first.
        const std::lock_guard<std::mutex> one(runMutex_);
        Round round;
        round.work = &work;
        round.count = count;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            round_ = &round;
            // Tells a new round from one already served, even when both sit at the same stack
            // address.
            ++generation_;
        }
        wake_.notify_all();
        insideWork = true;
        round.run();
        insideWork = false;
        {
            // Every index done and no helper still holding the round.
            std::unique_lock<std::mutex> lock(mutex_);
            finished_.wait(lock, [&] { return round.done.load() == count && busy_ == 0; });
            // A helper that wakes late finds no round and goes back to sleep.
            round_ = nullptr;
        }
        if (round.error) std::rethrow_exception(round.error);
    }

private:
    std::vector<std::thread> threads_;
    std::mutex runMutex_, mutex_;
    std::condition_variable wake_, finished_;
    Round* round_ = nullptr;
    unsigned long long generation_ = 0;
    size_t busy_ = 0;
    bool stop_ = false;

    void serve() {
        insideWork = true;
        unsigned long long seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || (round_ && generation_ != seen); });
            if (stop_) return;
            seen = generation_;
            Round* round = round_;
            // Raised under the same lock that read round_, so Run cannot see busy_ at 0 while a
            // helper holds the pointer.
            ++busy_;
            lock.unlock();
            round->run();
            lock.lock();
            --busy_;
            finished_.notify_all();
        }
    }
};

Pool& pool() {
    static Pool p;
    return p;
}

} // namespace

// Asked how many pieces to make, before any work: the threads start only
// for work of two pieces or more (a start-up's sort of a small group makes
// one, and starting seven threads then only slowed the start).
size_t ParallelThreads() { return threadsToUse(); }

void ParallelFor(size_t count, const std::function<void(size_t)>& work) {
    if (count == 0) return;
    if (count == 1 || insideWork) {
        // Keeps the pool's rule for failures: the other indexes still run, then the first
        // exception goes out.
        std::exception_ptr error;
        for (size_t i = 0; i < count; ++i) {
            try {
                work(i);
            } catch (...) {
                if (!error) error = std::current_exception();
            }
        }
        if (error) std::rethrow_exception(error);
        return;
    }
    pool().Run(count, work);
}

} // namespace platform
