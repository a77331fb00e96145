#include "foundation/voxels/maskoctree/MaskStatsCalculator.h"

#include "tqframework/tqfilesystem/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Six significant digits, trailing zeros dropped, exponent form for very small
// and large magnitudes: C's general notation.
std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// The unit as the table's readers expect it: ISO 8859-1, "voxels" when unknown.
std::string UnitText(std::string unit)
{
    if (unit.empty() || unit == "??")
        return "voxels";
    if (unit == "\xCE\xBCm")
        return "\xB5m";
    return unit;
}

std::string Header(const std::string& unit, int channels)
{
    std::string header = "Mask,Volume (" + unit + "\xB3),Centroid X (" + unit + "),Centroid Y (" + unit +
                         "),Centroid Z (" + unit + ")";
    if (channels == 1)
        return header + ",Min Intensity,Max Intensity,Sum Intensity,Mean Intensity,Standard Deviation Intensity";
    for (int c = 1; c <= channels && c <= 4; ++c)
    {
        const std::string name = " Ch. " + std::to_string(c) + " Intensity";
        header += ",Min" + name + ",Max" + name + ",Sum" + name + ",Mean" + name + ",Standard Deviation" + name;
    }
    return header;
}

std::string Row(const MaskStatistics& record, const glm::vec3& voxelSize)
{
    std::string row = "\n" + std::to_string(record.maskId) + "," + Number(record.volume);
    for (int a = 0; a < 3; ++a)
        row += "," + Number(record.centroid[a] * static_cast<double>(voxelSize[a]));
    for (int c = 0; c < record.channelCount && c < 4; ++c)
    {
        const ChannelStatistics& s = record.channels[c];
        row += "," + Number(s.min) + "," + Number(s.max) + "," + Number(s.sum) + "," + Number(s.mean) + "," +
               Number(std::sqrt(s.variance));
    }
    return row;
}
} // namespace

bool MaskStatsCalculator::ExportResultsToCSV(std::string& path)
{
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_WRITE, TQ::Location::WorkingDir);
    if (!file.Valid())
        return false;
    std::sort(m_results.begin(), m_results.end(),
              [](const MaskStatistics& a, const MaskStatistics& b) { return a.maskId < b.maskId; });
    if (m_results.empty())
        return true;

    const std::string unit = UnitText(m_project.GetVoxelUnit());
    const glm::vec3 voxelSize = m_project.GetVoxelSize();
    bool written = file.WriteString(Header(unit, m_results.front().channelCount));
    for (const MaskStatistics& record : m_results)
        written = written && file.WriteString(Row(record, voxelSize));
    file.Flush();
    return written;
}
