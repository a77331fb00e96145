#pragma once

#include "projectfileio/Index.h"

#include <cstdint>

namespace TQ
{
class FileHandle;
}

namespace ProjectIO
{
// What a walk over the records of a block file finds when the file does not end
// with an index table: a finished project to which blocks were being added when its
// process stopped. Records and earlier tables follow each other from the first
// record on; the last complete table holds what was saved, and the records after it
// up to the last root block (path 0, written last in every time point and every
// pasted fragment) complete whole time points. Records after that root belong to
// a time point that never finished and are rolled back.
struct AppendedBlockRecovery
{
    // False when the file holds no complete table (a conversion that never finished).
    bool found = false;
    Index index;
    // Complete records after the table that the index now holds, and those rolled back.
    int keptRecords = 0;
    int rolledBackRecords = 0;
    // Time points whose root block the index holds, counted from 0 without a gap.
    int frames = 0;
};

// Walks the file from the first record. Reads only; never throws.
AppendedBlockRecovery RecoverAppendedBlocks(const TQ::FileHandle& file, int treeK, int pyramidHeight);
} // namespace ProjectIO
