#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

namespace StateSync
{
class WorldState;
}

namespace Network
{
// Applies the records of a StateRecords payload from the handle's position to its
// end. A record of an id without processor leaves nothing behind it that can be
// framed: the rest is not read and the result is false. A record that runs past
// the end throws the serialisation read error; the records before it stay applied.
bool ApplyStateRecords(StateSync::WorldState* state, const TQ::FileHandle& payload, bool ignoreGlobalStates);
} // namespace Network
