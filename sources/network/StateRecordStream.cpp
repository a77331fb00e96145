#include "network/StateRecordStream.h"

#include "startup/StateProcessorRegister.h"

namespace Network
{
bool ApplyStateRecords(StateSync::WorldState* state, const TQ::FileHandle& payload, bool ignoreGlobalStates)
{
    while (payload.GetRemaining() > 0)
        if (!StateProcessorRegister::TryProcessState(state, payload, ignoreGlobalStates))
            return false;
    return true;
}
} // namespace Network
