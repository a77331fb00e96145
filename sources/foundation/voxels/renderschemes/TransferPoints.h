#pragma once

#include "foundation/voxels/renderschemes/TransferFunction.h"

#include <string>
#include <vector>

namespace TQ
{
class FileHandle;
}
namespace ProjectIO
{
class DBAccessor;
}

// The binary form of the transfer function's point lists, shared by settings,
// project sharing, the multiplayer state and recordings: an i32 count, then per
// point its position and its value (opacity, or red, green and blue), all f32.
// A short read throws the serialisation error, leaving the list partly filled.
namespace TQSerialisation
{
void ReadTransferColorPoints(const TQ::FileHandle& file, std::vector<TransferFunction::ColorPoint>& points);
void ReadTransferAlphaPoints(const TQ::FileHandle& file, std::vector<TransferFunction::AlphaPoint>& points);
void WriteTransferColorPoints(const TQ::FileHandle& file, const std::vector<TransferFunction::ColorPoint>& points);
void WriteTransferAlphaPoints(const TQ::FileHandle& file, const std::vector<TransferFunction::AlphaPoint>& points);
} // namespace TQSerialisation

// The point lists in the project's metadata store, under a full key the caller
// built. A missing key gives a copy of the fallback; a truncated value throws.
std::vector<TransferFunction::ColorPoint> LoadTransferColorPoints(const ProjectIO::DBAccessor& accessor,
                                                                  const std::string& key,
                                                                  const std::vector<TransferFunction::ColorPoint>& fallback);
std::vector<TransferFunction::AlphaPoint> LoadTransferAlphaPoints(const ProjectIO::DBAccessor& accessor,
                                                                  const std::string& key,
                                                                  const std::vector<TransferFunction::AlphaPoint>& fallback);
// False when the points were not written.
bool SaveTransferColorPoints(ProjectIO::DBAccessor& accessor, const std::string& key,
                             const std::vector<TransferFunction::ColorPoint>& points);
bool SaveTransferAlphaPoints(ProjectIO::DBAccessor& accessor, const std::string& key,
                             const std::vector<TransferFunction::AlphaPoint>& points);
