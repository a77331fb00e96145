#pragma once

#include <cstdint>

namespace TQ::Platform
{
// Sets the colours of text written to standard output. The attribute holds the
// foreground in bits 0-3 and the background in bits 4-7, each as intensity (8),
// red (4), green (2) and blue (1). Does nothing when standard output is no terminal.
void SetStdoutTextAttribute(uint16_t attribute);
} // namespace TQ::Platform
