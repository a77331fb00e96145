#pragma once

#include "startup/StateProcessorRegister.h"
#include "statesync/WorldState.h"
#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace ZvTest
{
// Writes state records the way a sender does, for the register to read back.
class StateRecordBuilder
{
public:
    StateRecordBuilder() : m_file(std::make_shared<TQ::MemoryFileAppenable>(), {}) {}

    StateRecordBuilder& Id(uint32_t id) { return U32(id); }
    StateRecordBuilder& U32(uint32_t v) { TQSerialisation::WriteUInt(m_file, v); return *this; }
    StateRecordBuilder& I32(int32_t v) { TQSerialisation::WriteInt(m_file, v); return *this; }
    StateRecordBuilder& U16(uint16_t v) { TQSerialisation::WriteUInt16(m_file, v); return *this; }
    StateRecordBuilder& U64(uint64_t v) { TQSerialisation::WriteUInt64(m_file, v); return *this; }
    StateRecordBuilder& F32(float v) { TQSerialisation::WriteFloat(m_file, v); return *this; }
    StateRecordBuilder& F64(double v) { TQSerialisation::WriteDouble(m_file, v); return *this; }
    StateRecordBuilder& Byte(uint8_t v) { TQSerialisation::WriteByte(m_file, v); return *this; }
    StateRecordBuilder& Bool(bool v) { TQSerialisation::WriteBool(m_file, v); return *this; }
    // count values first, first + 1, ...
    StateRecordBuilder& F32s(int count, float first)
    {
        for (int i = 0; i < count; ++i)
            F32(first + static_cast<float>(i));
        return *this;
    }
    StateRecordBuilder& Str(const std::string& v)
    {
        I32(static_cast<int32_t>(v.size()));
        m_file.Write(v.data(), v.size());
        return *this;
    }
    template <typename T>
    StateRecordBuilder& Value(const T& v)
    {
        TQSerialisation::Serialise(m_file, v);
        return *this;
    }

    // The records from their start.
    TQ::FileHandle Stream()
    {
        m_file.Seek(0);
        return m_file;
    }

private:
    TQ::FileHandle m_file;
};

// Applies every record from the start to the end of the stream.
inline void ApplyAll(StateSync::WorldState& state, StateRecordBuilder& records)
{
    TQ::FileHandle stream = records.Stream();
    while (stream.Tell() < stream.GetSize())
        StateProcessorRegister::ProcessState(&state, stream, false);
    EXPECT_EQ(stream.Tell(), stream.GetSize());
}
} // namespace ZvTest
