#pragma once

// Builders of the recorded stream of a narration: records as the state processors
// read them, and time-stamped entries of records, little-endian.

#include "startup/IStateProcessor.h"
#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace NarrationTest
{
// Little-endian record bytes.
class Records
{
public:
    Records& U32(uint32_t v) { return Raw(&v, 4); }
    Records& I32(int32_t v) { return Raw(&v, 4); }
    Records& F32(float v) { return Raw(&v, 4); }
    Records& F64(double v) { return Raw(&v, 8); }
    Records& Bytes(const std::string& bytes) { return Raw(bytes.data(), bytes.size()); }
    Records& Raw(const void* data, size_t n)
    {
        const char* p = static_cast<const char*>(data);
        bytes.insert(bytes.end(), p, p + n);
        return *this;
    }
    Records& Skybox(int32_t id) { return U32(IStateProcessor::SkyboxID).I32(id); }
    Records& Vec3(uint32_t id, const glm::vec3& v) { return U32(id).F32(v.x).F32(v.y).F32(v.z); }
    Records& Head(const glm::mat4& m)
    {
        U32(IStateProcessor::HeadTransform).I32(0);
        return Raw(glm::value_ptr(m), 64);
    }
    Records& Name(uint32_t id, const std::string& name) { return U32(id).I32(static_cast<int32_t>(name.size())).Bytes(name); }
    Records& Voice(double time, char fill)
    {
        return U32(IStateProcessor::UserAudioBuffer).I32(0).F64(time).I32(2708).Bytes(std::string(2708, fill));
    }

    std::vector<char> bytes;
};

// Entries of a recorded stream.
class Stream
{
public:
    Stream& Entry(double time, const Records& records)
    {
        int32_t n = static_cast<int32_t>(records.bytes.size());
        Raw(&time, 8);
        Raw(&n, 4);
        bytes.insert(bytes.end(), records.bytes.begin(), records.bytes.end());
        return *this;
    }
    Stream& Raw(const void* data, size_t n)
    {
        const char* p = static_cast<const char*>(data);
        bytes.insert(bytes.end(), p, p + n);
        return *this;
    }
    TQ::FileHandle Handle() const
    {
        TQ::FileHandle handle(std::make_shared<TQ::MemoryFileAppenable>(), {});
        if (!bytes.empty())
            handle.Write(bytes.data(), bytes.size());
        handle.Seek(0);
        return handle;
    }

    std::vector<char> bytes;
};
} // namespace NarrationTest
