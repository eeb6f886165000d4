// The widget tests link this in place of the program's busy-wait (midi/delay.cpp): it adds the
// passes the real one makes without making them, so that a note run checked message by message
// takes no time. The busy-wait's unit test and the end-to-end tests run the real one.
#include "midi/delay.h"

namespace midi {

void delay(double d)
{
    delayPasses = delayPasses + delayPassCount(d);
}

}  // namespace midi
