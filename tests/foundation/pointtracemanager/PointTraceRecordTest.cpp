#include "foundation/pointtracemanager/PointTraceManager.h"

#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{
std::string Encode(const PointTraceManager::Trace& trace)
{
    auto buffer = std::make_shared<TQ::MemoryFileAppenable>();
    TQSerialisation::Serialise(TQ::FileHandle(buffer, {}), trace);
    return std::string(buffer->GetPointerConst(), buffer->GetSize());
}

PointTraceManager::Trace Decode(const std::string& bytes)
{
    PointTraceManager::Trace trace;
    auto view = std::make_shared<TQ::MemoryFileNoCopy>(bytes.data(), bytes.size());
    TQSerialisation::Deserialise(TQ::FileHandle(view, {}), trace);
    return trace;
}

std::string Int(int32_t value)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

std::string Float(float value)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}
} // namespace

TEST(PointTraceRecord, RecordIsNameThenFramesInAscendingOrder)
{
    PointTraceManager::Trace trace{"Red", {}};
    trace.pointMap[7] = {1.0f, 2.0f, 3.0f};
    trace.pointMap[0xFFFFFFFFu] = {-1.0f, 0.5f, 0.0f};
    trace.pointMap[2] = {4.0f, 5.0f, 6.0f};

    const std::string expected = Int(3) + "Red" + Int(3) + Int(2) + Float(4) + Float(5) + Float(6) + Int(7) + Float(1) +
                                 Float(2) + Float(3) + Int(-1) + Float(-1) + Float(0.5f) + Float(0);
    const std::string bytes = Encode(trace);
    EXPECT_EQ(bytes, expected);

    const PointTraceManager::Trace back = Decode(bytes);
    EXPECT_EQ(back.name, "Red");
    EXPECT_EQ(back.pointMap, trace.pointMap);
}

TEST(PointTraceRecord, ARepeatedFrameKeepsItsFirstPosition)
{
    const std::string bytes = Int(1) + "B" + Int(2) + Int(5) + Float(1) + Float(1) + Float(1) + Int(5) + Float(9) +
                              Float(9) + Float(9);
    const PointTraceManager::Trace trace = Decode(bytes);
    ASSERT_EQ(trace.pointMap.size(), 1u);
    EXPECT_EQ(trace.pointMap.at(5), glm::vec3(1.0f));
}

TEST(PointTraceRecord, CutShortOrOverCountedRecordsThrow)
{
    const std::string whole = Int(1) + "G" + Int(1) + Int(5) + Float(1) + Float(2) + Float(3);
    for (size_t size = 0; size < whole.size(); ++size)
        EXPECT_THROW(Decode(whole.substr(0, size)), std::runtime_error) << size;
    // A count far beyond the record's bytes is refused before anything is read.
    EXPECT_THROW(Decode(Int(1) + "G" + Int(0x7FFFFFFF) + Int(5)), std::runtime_error);
}
