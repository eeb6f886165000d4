// A cancellation asked for while a callback runs on a thread libjack may cancel at any moment is
// acted on only after the callback has returned.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/jack/cancellation_held.h"

namespace {

struct Callback {
    std::atomic<bool> running{false};
    std::atomic<bool> cancelAsked{false};
    bool finished = false;
    bool cancelledAfter = true;
    std::mutex mutex;
    std::condition_variable woken;
};

// As libjack's threads are: cancelled at any instruction. The callback, once the cancellation
// has been asked for, goes through frames that may not throw, as the JACK session's do.
void* callbackThread(void* argument)
{
    auto& callback = *static_cast<Callback*>(argument);
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
    midiout::withCancellationHeld([&callback] {
        callback.running.store(true);
        while (!callback.cancelAsked.load()) {
        }
        for (int i = 0; i < 100000; ++i) {
            const std::lock_guard lock(callback.mutex);
            callback.woken.notify_one();
        }
        callback.finished = true;
    });
    pthread_testcancel();  // as libjack's code goes on to one
    callback.cancelledAfter = false;
    return nullptr;
}

TEST(CancellationHeld, ACancellationAskedMeanwhileIsActedOnOnlyAfterTheCallbackReturned)
{
    Callback callback;
    pthread_t thread{};
    ASSERT_EQ(pthread_create(&thread, nullptr, callbackThread, &callback), 0);
    while (!callback.running.load()) {
    }
    ASSERT_EQ(pthread_cancel(thread), 0);
    callback.cancelAsked.store(true);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    EXPECT_TRUE(callback.finished);
    EXPECT_TRUE(callback.cancelledAfter);
}

}  // namespace
