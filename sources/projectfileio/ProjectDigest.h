#pragma once

#include "projectfileio/FileHeaders.h"
#include "projectfileio/FileKey.h"

#include <cstddef>

namespace ProjectIO
{
// The digest that identifies a project's contents and that signatures cover: the
// XXH64 of the first header (without the flags that signing adds on top), of the
// main header, of the unscrambled index region (table and tail) and of the
// unscrambled payload of block 0.
ProjectDigest ComputeProjectDigest(const FirstHeader& first, const MainHeader& main, const char* indexRegion,
                                   size_t indexRegionSize, const char* rootPayload, size_t rootPayloadSize);
} // namespace ProjectIO
