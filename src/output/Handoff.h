#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace output {

// Hands items from the thread that makes them to a thread of its own that uses them up, so that making and
// using share the machine's cores (rows read while the file is written, a sheet deflated while it is made).
// At most `capacity` items wait: a slower consumer holds the producer back instead of filling memory. What
// the consumer throws reaches the producer at its next push() or at finish().
template <typename Item> class Handoff {
public:
    Handoff(std::function<void(Item&)> consume, std::size_t capacity)
        : consume_(std::move(consume))
        , capacity_(capacity)
        , worker_([this] { run(); }) {}
    // Without finish() (the producer failed or was stopped) what still waits is dropped.
    ~Handoff() { stop(true); }
    Handoff(const Handoff&) = delete;
    Handoff& operator=(const Handoff&) = delete;

    void push(Item item) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return queue_.size() < capacity_ || failure_; });
        if (failure_)
            std::rethrow_exception(failure_);
        queue_.push_back(std::move(item));
        changed_.notify_all();
    }
    // Returns once every item is used up.
    void finish() {
        stop(false);
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    void stop(bool abandon) {
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
            abandoned_ = abandon;
        }
        changed_.notify_all();
        if (worker_.joinable())
            worker_.join();
    }
    void run() {
        for (;;) {
            Item item;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !queue_.empty() || ending_; });
                if (abandoned_ || queue_.empty())
                    return;
                item = std::move(queue_.front());
                queue_.pop_front();
            }
            changed_.notify_all();
            try {
                consume_(item);
            } catch (...) {
                const std::lock_guard lock(mutex_);
                failure_ = std::current_exception();
                changed_.notify_all();
                return;
            }
        }
    }

    std::function<void(Item&)> consume_;
    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> queue_;
    bool ending_ = false;
    bool abandoned_ = false;
    std::exception_ptr failure_;
    std::thread worker_; // last: starts once everything above is ready
};

} // namespace output
