#include "platform/console/ConsoleColor.h"

#include <cstdio>
#include <unistd.h>

namespace TQ::Platform
{
namespace
{
// Terminal colour number (0 black .. 7 white) of the red, green and blue bits.
int AnsiColour(int bits)
{
    const int red = (bits & 4) ? 1 : 0;
    const int green = (bits & 2) ? 2 : 0;
    const int blue = (bits & 1) ? 4 : 0;
    return red | green | blue;
}
} // namespace

void SetStdoutTextAttribute(uint16_t attribute)
{
    if (!isatty(fileno(stdout)))
        return;
    const int foreground = attribute & 0xF;
    const int background = (attribute >> 4) & 0xF;
    const int fgBase = (foreground & 8) ? 90 : 30;
    const int bgBase = (background & 8) ? 100 : 40;
    std::printf("\x1b[%d;%dm", fgBase + AnsiColour(foreground), bgBase + AnsiColour(background));
    std::fflush(stdout);
}
} // namespace TQ::Platform
