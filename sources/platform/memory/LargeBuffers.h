#pragma once

#include <cstddef>

namespace TQ::Platform
{
// Zero-filled memory for large buffers: bricks, slabs, compressed blocks. The
// kernel fills a fresh buffer one page at a time as it is first touched; buffers
// of several megabytes are asked for in huge pages, so that filling one costs a
// fault per 2 MiB instead of one per 4 KiB (on a virtual machine each fault is
// expensive). Smaller buffers come from the heap as with calloc.
//
// nullptr when the memory is not available (or bytes is 0). Free with
// FreeLargeBuffer and the same size.
void* AllocateLargeBuffer(size_t bytes);
void FreeLargeBuffer(void* memory, size_t bytes);
} // namespace TQ::Platform
