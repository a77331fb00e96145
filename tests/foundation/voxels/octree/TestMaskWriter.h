#pragma once

#include "foundation/voxels/octree/OctreeInterfaces.h"
#include "projectfileio/BlockFileConstants.h"
#include "projectfileio/Record.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/path.hpp>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ZvTest
{
// Stands in for the region store's record writer: writes the reserved record at
// the offset it is handed (labels from Payload, zeros by default) through a
// handle of its own, then asks for the index as the store does.
class TestMaskWriter final : public IMaskBlockWriter
{
public:
    struct Call
    {
        int id;
        uint64_t offset;
        uint64_t payloadSize;
    };

    TestMaskWriter(boost::filesystem::path path, std::function<bool(bool)> appendIndex)
        : m_path(std::move(path)), m_appendIndex(std::move(appendIndex))
    {
    }

    void AppendMaskBlock(int id, uint64_t offset, uint64_t payloadSize) override
    {
        calls.push_back({id, offset, payloadSize});
        ProjectIO::Record record;
        record.dataSize = static_cast<int32_t>(payloadSize);
        record.timepoint = 0;
        record.pyramidPath = id;
        record.payloadKind = ProjectIO::IO_PAYLOAD_MASK;
        record.data.reset(new char[payloadSize]());
        if (Payload)
        {
            const std::string labels = Payload(id, payloadSize);
            std::memcpy(record.data.get(), labels.data(), std::min<size_t>(labels.size(), payloadSize));
        }
        {
            TQ::FileHandle file = TQ::FileSystem::OpenFile(m_path, TQ::IFile::FILE_READ_UPDATE, TQ::Location::WorkingDir);
            file.Seek(offset);
            written = record.Write(file) && written;
        }
        m_appendIndex(false);
    }

    std::function<std::string(int id, uint64_t size)> Payload;
    std::vector<Call> calls;
    bool written = true;

private:
    boost::filesystem::path m_path;
    std::function<bool(bool)> m_appendIndex;
};

// Labels that differ from node to node and voxel to voxel.
inline std::string PatternLabels(int id, uint64_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 5 + static_cast<size_t>(id) * 11 + 3) & 0xFF);
    return bytes;
}
} // namespace ZvTest
