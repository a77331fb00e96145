#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <utility>
#include <vector>

namespace StateSync
{
class DynamicStateBlock;
struct ArrowRecord;
} // namespace StateSync

// The forms in which a world state leaves memory. A snapshot is the versioned
// fixed record followed directly by the dynamic block, with nothing between or
// around them; the fixed record also travels as its raw bytes, which need no
// operation. Failures throw std::runtime_error ("IO Error. Failed on ...").
namespace TQSerialisation
{
// The fixed record field by field in the versioned form: the groups that its
// record version has, so a record read from an older version is written back in
// that version. record is the 8209 bytes of a StateSync::GlobalState.
void WriteWorldStateRecord(TQ::FileHandle file, const char* record);
// Reads a versioned record into the record's bytes in place. Fields of versions
// above the stored one keep what the record held; the use-highest-tag-opacity
// byte is not part of the form and is never touched.
void ReadWorldStateRecord(TQ::FileHandle file, char* record);

// The dynamic block: its slot count, slot offsets, byte count and bytes.
void WriteWorldState(TQ::FileHandle file, const StateSync::DynamicStateBlock& block);
// Reads a dynamic block. A block of more slots than this build knows is refused
// with a logged error, the stream left behind the slot count; a block of fewer
// slots leaves the missing ones empty. The buffer becomes exactly the stored
// bytes. Stored lengths and offsets are checked before anything is copied: on
// failure the block keeps its previous content.
void ReadWorldState(TQ::FileHandle file, StateSync::DynamicStateBlock& block);

// A list of arrow decorations (the layout of the arrow decorations item); every
// arrow read is unselected. A count that the remaining bytes cannot hold throws
// and leaves the list as it was.
void ReadArrowDecorations(TQ::FileHandle file, std::vector<StateSync::ArrowRecord>& arrows);

// The names by which the session code knows the same forms.
inline void WriteGlobalState(TQ::FileHandle file, const char* record)
{
    WriteWorldStateRecord(std::move(file), record);
}
inline void ReadGlobalState(TQ::FileHandle file, char* record)
{
    ReadWorldStateRecord(std::move(file), record);
}
inline void WriteDynamicStateBlock(TQ::FileHandle file, const StateSync::DynamicStateBlock& block)
{
    WriteWorldState(std::move(file), block);
}
inline void ReadDynamicStateBlock(TQ::FileHandle file, StateSync::DynamicStateBlock& block)
{
    ReadWorldState(std::move(file), block);
}
} // namespace TQSerialisation
