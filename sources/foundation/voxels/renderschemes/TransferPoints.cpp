#include "foundation/voxels/renderschemes/TransferPoints.h"

#include "projectfileio/metadata/DBAccessor.h"
#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <memory>

namespace TQSerialisation
{
void ReadTransferColorPoints(const TQ::FileHandle& file, std::vector<TransferFunction::ColorPoint>& points)
{
    // The count is checked against the bytes left before the list is sized.
    points.resize(static_cast<size_t>(ReadCount(file)));
    for (TransferFunction::ColorPoint& point : points)
    {
        ReadFloat(file, point.first);
        ReadFloat(file, point.second.r);
        ReadFloat(file, point.second.g);
        ReadFloat(file, point.second.b);
    }
}

void ReadTransferAlphaPoints(const TQ::FileHandle& file, std::vector<TransferFunction::AlphaPoint>& points)
{
    points.resize(static_cast<size_t>(ReadCount(file)));
    for (TransferFunction::AlphaPoint& point : points)
    {
        ReadFloat(file, point.first);
        ReadFloat(file, point.second);
    }
}

void WriteTransferColorPoints(const TQ::FileHandle& file, const std::vector<TransferFunction::ColorPoint>& points)
{
    WriteInt(file, static_cast<int32_t>(points.size()));
    for (const TransferFunction::ColorPoint& point : points)
    {
        WriteFloat(file, point.first);
        WriteFloat(file, point.second.r);
        WriteFloat(file, point.second.g);
        WriteFloat(file, point.second.b);
    }
}

void WriteTransferAlphaPoints(const TQ::FileHandle& file, const std::vector<TransferFunction::AlphaPoint>& points)
{
    WriteInt(file, static_cast<int32_t>(points.size()));
    for (const TransferFunction::AlphaPoint& point : points)
    {
        WriteFloat(file, point.first);
        WriteFloat(file, point.second);
    }
}
} // namespace TQSerialisation

namespace
{
template <typename P>
std::vector<P> LoadPoints(const ProjectIO::DBAccessor& accessor, const std::string& key, const std::vector<P>& fallback,
                          void (*read)(const TQ::FileHandle&, std::vector<P>&))
{
    std::string bytes;
    if (!accessor.Get(key, &bytes))
        return fallback;
    static const char kNothing = 0;
    auto view = std::make_shared<TQ::MemoryFileNoCopy>(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
    std::vector<P> points;
    read(TQ::FileHandle(view, {}), points);
    return points;
}

template <typename P>
bool SavePoints(ProjectIO::DBAccessor& accessor, const std::string& key, const std::vector<P>& points,
                void (*write)(const TQ::FileHandle&, const std::vector<P>&))
{
    auto buffer = std::make_shared<TQ::MemoryFileAppenable>();
    write(TQ::FileHandle(buffer, {}), points);
    return accessor.Put(key, std::string(buffer->GetPointerConst(), buffer->GetSize()));
}
} // namespace

std::vector<TransferFunction::ColorPoint> LoadTransferColorPoints(const ProjectIO::DBAccessor& accessor,
                                                                  const std::string& key,
                                                                  const std::vector<TransferFunction::ColorPoint>& fallback)
{
    return LoadPoints(accessor, key, fallback, &TQSerialisation::ReadTransferColorPoints);
}

std::vector<TransferFunction::AlphaPoint> LoadTransferAlphaPoints(const ProjectIO::DBAccessor& accessor,
                                                                  const std::string& key,
                                                                  const std::vector<TransferFunction::AlphaPoint>& fallback)
{
    return LoadPoints(accessor, key, fallback, &TQSerialisation::ReadTransferAlphaPoints);
}

bool SaveTransferColorPoints(ProjectIO::DBAccessor& accessor, const std::string& key,
                             const std::vector<TransferFunction::ColorPoint>& points)
{
    return SavePoints(accessor, key, points, &TQSerialisation::WriteTransferColorPoints);
}

bool SaveTransferAlphaPoints(ProjectIO::DBAccessor& accessor, const std::string& key,
                             const std::vector<TransferFunction::AlphaPoint>& points)
{
    return SavePoints(accessor, key, points, &TQSerialisation::WriteTransferAlphaPoints);
}
