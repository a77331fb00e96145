#pragma once

#include <cstdint>

// How a project describes its voxels and where it stands. The values are stored in
// project files and seen by the host, so they never change.
namespace ProjectIO
{
enum DataType : int32_t
{
    UINT8 = 0,
    UINT16 = 1,
    UINT32 = 2,
    HALF_FLOAT = 3,
    FLOAT = 4,
};

enum Channels : int32_t
{
    SingleChannel = 1,
    TwoChannels = 2,
    ThreeChannels = 3,
    FourChannels = 4,
};

enum ProjectStatus : int32_t
{
    PS_INVALID = 0,
    PS_PROJECTFILE_WAS_CREATED_BY_NEWER_VERSION_OF_ZOVISTA = 1,
    PS_CONVERSION_WAS_INTERRUPTED = 2,
    PS_CONVERTING = 3,
    PS_CONVERSION_DONE = 4,
    PS_VALID = 5,
};
} // namespace ProjectIO
