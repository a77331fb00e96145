#include "foundation/meshmanager/MeshManager.h"

#include "foundation/meshmanager/MeshBlock.h"
#include "foundation/meshmanager/MeshKeys.h"
#include "foundation/meshmanager/MeshRecord.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <glm/vec2.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>

namespace
{
// Text is handed to the file in pieces of about this size.
constexpr size_t kWriteChunk = 1 << 16;

// "%f": six digits after the point, whatever the process locale.
void AppendFixed(std::string& line, float value)
{
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::fixed, 6);
    line.append(digits, result.ptr);
}

void AppendInt(std::string& line, int64_t value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    line.append(digits, result.ptr);
}

template <typename Index>
Index IndexAt(const std::vector<uint8_t>& bytes, size_t i)
{
    Index index = 0;
    std::memcpy(&index, bytes.data() + i * sizeof(Index), sizeof(Index));
    return index;
}
} // namespace

bool MeshManager::ExportOBJ(std::vector<std::string> names, std::vector<boost::filesystem::path> paths)
{
    SetIOName("");
    m_ioPercent = 0.0f;
    m_ioDone = 0;
    m_ioLineTotal = 0;
    m_ioLinesWritten = 0;

    // Names and paths pair by position; a pair without a name or without a path (a
    // blank line of either list) exports nothing and is not counted.
    std::vector<size_t> pairs;
    for (size_t i = 0; i < std::min(names.size(), paths.size()); ++i)
        if (!names[i].empty() && !paths[i].empty())
            pairs.push_back(i);
    m_ioTotal = static_cast<int32_t>(pairs.size());

    for (const size_t i : pairs)
    {
        std::string key;
        glm::ivec2 sizes(0);
        try
        {
            if (m_database.MakeKey(MeshKeys::Of(MeshKeys::kMeshMeta, names[i]), key))
                sizes = m_database.Read(key, glm::ivec2(0));
        }
        catch (const std::exception&)
        {
            // A damaged size record only makes the progress less exact.
        }
        m_ioLineTotal += static_cast<int64_t>(std::max(sizes.x, 0)) + std::max(sizes.y, 0);
    }

    bool exported = true;
    for (const size_t i : pairs)
    {
        ++m_ioDone;
        SetIOName(paths[i].filename().string());
        boost::filesystem::path path = paths[i];
        if (path.has_extension())
            path.replace_extension(".obj");
        bool cancelled = false;
        std::string stopReason;
        exported = ExportOne(names[i], path, cancelled, stopReason);
        if (cancelled)
            break;
        if (!exported)
        {
            // The host sees the end at 100; the name says that it is not a success.
            SetIOName("The export stopped: " + stopReason);
            break;
        }
    }
    // The end, also of a failed or cancelled export, shows as 100.
    m_ioPercent = 100.0f;
    return exported;
}

bool MeshManager::ExportOne(const std::string& name, const boost::filesystem::path& path, bool& cancelled,
                            std::string& stopReason)
{
    // The mesh is read before its file is opened: a name the store does not hold, or
    // a mesh that does not decode, leaves no file behind.
    MeshRecord record;
    std::vector<uint8_t> vertices, indices;
    try
    {
        std::string key;
        if (m_database.MakeKey(MeshKeys::Of(MeshKeys::kMeshes, name), key))
            record = m_database.Read(key, MeshRecord{});
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "Mesh %s does not decode: %s", name.c_str(), error.what());
        ZVLOG_LOCATION();
        stopReason = "mesh " + name + " does not decode";
        return false;
    }
    if (!record.IsStored())
    {
        LogMessage(LogError, "There is no mesh named %s to export", name.c_str());
        ZVLOG_LOCATION();
        stopReason = "there is no mesh named " + name;
        return false;
    }
    if (record.vertexStride < 4 || record.vertexStride > 7 ||
        !MeshBlock::Decompress(record.vertexData, record.vertexDataSize, vertices) ||
        !MeshBlock::Decompress(record.indexData, record.indexDataSize, indices))
    {
        LogMessage(LogError, "Mesh %s does not decode", name.c_str());
        ZVLOG_LOCATION();
        stopReason = "mesh " + name + " does not decode";
        return false;
    }

    stopReason = path.filename().string() + " could not be written";
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_WRITE, TQ::Location::WorkingDir);
    if (!file.Valid())
    {
        LogMessage(LogError, "Cannot open %s for writing", path.string().c_str());
        ZVLOG_LOCATION();
        return false;
    }

    std::string text;
    bool written = true;
    const auto flush = [&]() {
        if (!text.empty() && !file.Write(text.data(), text.size()))
        {
            LogMessage(LogError, "Writing %s failed", path.string().c_str());
            ZVLOG_LOCATION();
            written = false;
        }
        text.clear();
        return written;
    };
    const auto progress = [&]() {
        ++m_ioLinesWritten;
        const int64_t total = m_ioLineTotal;
        if (total > 0)
            m_ioPercent = std::min(100.0f, static_cast<float>(m_ioLinesWritten) / static_cast<float>(total) * 100.0f);
        if (text.size() >= kWriteChunk && !flush())
            return false;
        if (!TakeCancel())
            return true;
        // The lines written so far stay in the file.
        flush();
        m_ioPercent = 100.0f;
        cancelled = true;
        return false;
    };

    const size_t stride = static_cast<size_t>(record.vertexStride) * 4u;
    const size_t vertexCount = stride ? vertices.size() / stride : 0;
    for (size_t v = 0; v < vertexCount; ++v)
    {
        float position[3];
        std::memcpy(position, vertices.data() + v * stride, sizeof(position));
        text += "v ";
        AppendFixed(text, position[0]);
        text += ' ';
        AppendFixed(text, position[1]);
        text += ' ';
        AppendFixed(text, position[2]);
        text += '\n';
        if (!progress())
            return false;
    }

    const bool shortIndices = record.indexSize == 2;
    const size_t width = shortIndices ? 2u : 4u;
    const size_t triangles = indices.size() / width / 3u;
    for (size_t t = 0; t < triangles; ++t)
    {
        text += 'f';
        for (size_t corner = 0; corner < 3; ++corner)
        {
            const size_t i = t * 3 + corner;
            const int64_t index = shortIndices ? IndexAt<uint16_t>(indices, i) : IndexAt<uint32_t>(indices, i);
            text += ' ';
            AppendInt(text, index + 1);
        }
        text += '\n';
        if (!progress())
            return false;
    }
    return flush();
}
