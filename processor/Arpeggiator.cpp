#include "Arpeggiator.h"

#include "Vexo.h"

void restartArpeggiator(Vexo& e, int frame)
{
    e.arpClock = 0;
    e.arpTickCount = 0;
    e.arpRestartFrame = frame;
}
