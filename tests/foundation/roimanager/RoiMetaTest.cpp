#include "foundation/roimanager/ROIManager.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{
std::string Store(const ROIManager::RoiMeta& region)
{
    auto buffer = std::make_shared<TQ::MemoryFileAppenable>();
    TQSerialisation::Serialise(TQ::FileHandle(buffer, {}), region);
    return std::string(buffer->GetPointerConst(), buffer->GetSize());
}

ROIManager::RoiMeta Load(const std::string& bytes)
{
    ROIManager::RoiMeta region;
    TQSerialisation::Deserialise(TQ::FileHandle(std::make_shared<TQ::MemoryFileNoCopy>(bytes.data(), bytes.size()), {}),
                                 region);
    return region;
}
} // namespace

TEST(RoiMeta, StoredFormIsTheIdThenMinAndMaxCorners)
{
    ROIManager::RoiMeta region;
    region.id = -3;
    region.bb = {glm::vec3(1.5f, 2.0f, 3.0f), glm::vec3(10.0f, 20.0f, 30.25f)};

    const std::string bytes = Store(region);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(region.size()));
    ASSERT_EQ(region.size(), 28);
    int32_t id = 0;
    float fields[6] = {};
    std::memcpy(&id, bytes.data(), 4);
    std::memcpy(fields, bytes.data() + 4, 24);
    EXPECT_EQ(id, -3);
    const float expected[6] = {1.5f, 2.0f, 3.0f, 10.0f, 20.0f, 30.25f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fields[i], expected[i]) << i;

    const ROIManager::RoiMeta back = Load(bytes);
    EXPECT_EQ(back.id, -3);
    EXPECT_EQ(back.bb, region.bb);
}

TEST(RoiMeta, ShortRecordsThrowNamingTheRead)
{
    const std::string bytes = Store(ROIManager::RoiMeta());
    for (size_t length : {size_t(2), size_t(12), size_t(27)})
    {
        try
        {
            Load(bytes.substr(0, length));
            ADD_FAILURE() << length;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_NE(std::string(error.what()).find(length < 4 ? "ReadInt" : "ReadFloat"), std::string::npos)
                << error.what();
        }
    }
}
