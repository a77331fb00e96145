#include "online/TransferState.h"

#include "tqframework/tqtexture/Clock.h"

namespace WebUtils
{
void TransferState::Reset()
{
    headerLines.clear();
    cancelled.store(false);
    sizeReported.store(false);
    received.store(0);
    percent.store(0);
    lastActivity = TQ::GetTimeMilliseconds();
}
} // namespace WebUtils
