#include "foundation/voxels/DICOMFileInfo.h"

#include "tqframework/StringConversion.h"

#include <glm/vec3.hpp>

#include <fstream>
#include <limits>

namespace
{
bool OpenAt(std::ifstream& file, const std::string& path, uint64_t position)
{
    file.open(StringToPath(path).native(), std::ios::binary | std::ios::in);
    if (!file)
        return false;
    file.seekg(static_cast<std::streamoff>(position), std::ios::beg);
    return static_cast<bool>(file);
}
} // namespace

DICOMFileInfo::DICOMFileInfo() = default;

DICOMFileInfo::DICOMFileInfo(const std::string& path)
    : m_ivSize(0, 0, 1)
    , m_fvfAspect(1.0f)
    , m_strFileName(path)
{
}

void DICOMFileInfo::SetOffsetToData(uint32_t offset)
{
    m_iOffsetToData = offset;
    const int64_t size = static_cast<int64_t>(m_iAllocated / 8) * m_ivSize.z * m_ivSize.y * m_ivSize.x *
                         static_cast<int64_t>(m_iComponentCount);
    m_iDataSize = (size >= 0 && size <= std::numeric_limits<uint32_t>::max()) ? static_cast<uint32_t>(size) : 0;
}

bool DICOMFileInfo::GetData(std::vector<unsigned char>& data, unsigned size, unsigned skip) const
{
    if (data.size() < size)
        return false;
    std::ifstream file;
    if (!OpenAt(file, m_strFileName, static_cast<uint64_t>(skip) + m_iOffsetToData))
        return false;
    file.read(reinterpret_cast<char*>(data.data()), size);
    return file.gcount() == static_cast<std::streamsize>(size);
}

bool DICOMFileInfo::GetData(std::vector<unsigned char>& data) const
{
    data.assign(m_iDataSize, 0);
    return GetData(data, m_iDataSize, 0);
}

bool DICOMFileInfo::GetJ2kData(std::vector<unsigned char>& data) const
{
    std::ifstream file(StringToPath(m_strFileName).native(), std::ios::binary | std::ios::in | std::ios::ate);
    if (!file)
        return false;
    const std::streamoff end = file.tellg();
    if (end < 0 || static_cast<uint64_t>(end) < m_iOffsetToData)
        return false;
    data.assign(static_cast<size_t>(end - m_iOffsetToData), 0);
    file.seekg(m_iOffsetToData, std::ios::beg);
    file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return file.gcount() == static_cast<std::streamsize>(data.size());
}
