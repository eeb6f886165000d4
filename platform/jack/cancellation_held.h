// Our callbacks on libjack's threads, shielded from libjack's way of ending those threads.
#pragma once

#include <pthread.h>

#include <utility>

namespace midiout {

// libjack ends a client's thread by asynchronous cancellation as the client closes. Acted on
// inside our code, the cancellation's unwinding would cross a frame that may not throw (a lock
// released, a waiting thread woken) and end the program, or leave a cycle marked as under way
// for ever. So f runs with cancellation held off; one asked for meanwhile is acted on once f has
// returned, where nothing of ours is left to undo.
template <class F>
void withCancellationHeld(F&& f)
{
    int previous = PTHREAD_CANCEL_ENABLE;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
    std::forward<F>(f)();
    pthread_setcancelstate(previous, nullptr);
}

}  // namespace midiout
