#include "foundation/voxels/raster/Raster.h"

#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using glm::ivec3;

TEST(Raster, StrideByteSizeAndValidity)
{
    struct Case
    {
        Raster::DataType type;
        ivec3 size;
        uint64_t stride;
        uint64_t bytes;
    };
    const Case cases[] = {
        {Raster::R8, {3, 2, 1}, 4, 8},      {Raster::RGB8, {3, 2, 1}, 12, 24}, {Raster::R16, {3, 1, 1}, 8, 8},
        {Raster::RGBAHF, {1, 2, 3}, 8, 48}, {Raster::RGB16, {1, 1, 1}, 8, 8},  {Raster::RGBAF, {2, 1, 2}, 32, 64},
    };
    for (const Case& c : cases)
    {
        const Raster r = Raster::ConstructEmpty(c.type, c.size);
        EXPECT_EQ(r.GetScanLineSizeAligned(), c.stride) << c.type;
        EXPECT_EQ(r.GetDataSize(), c.bytes) << c.type;
        EXPECT_EQ(r.size(), c.bytes + 16);
        EXPECT_TRUE(r.Valid()) << c.type;
        for (uint64_t i = 0; i < c.bytes; ++i)
            ASSERT_EQ(r.GetData()[i], 0);
    }

    EXPECT_FALSE(Raster().Valid());
    EXPECT_EQ(Raster().size(), 16u);
    EXPECT_EQ(Raster::GetBytesPerVoxel(static_cast<Raster::DataType>(20)), 0u);
    EXPECT_EQ(Raster::GetBytesPerVoxel(static_cast<Raster::DataType>(-1)), 0u);

    // The packed size of a padded shape is not valid.
    auto bytes = std::shared_ptr<uint8_t>(new uint8_t[8](), std::default_delete<uint8_t[]>());
    EXPECT_TRUE(Raster::ConstructFromData(Raster::R8, {3, 2, 1}, bytes).Valid());
    Raster reinterpreted = Raster::ConstructEmpty(Raster::R8, {4, 1, 1});
    reinterpreted.SetDataType(Raster::R16);
    EXPECT_FALSE(reinterpreted.Valid());
}

TEST(Raster, OctantMask)
{
    const ivec3 expected[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Raster::GetMask(i), expected[i]);
    EXPECT_EQ(Raster::GetMask(8), ivec3(-1000));
    EXPECT_EQ(Raster::GetMask(-1), ivec3(-1000));
}

TEST(Raster, CopiesShareVoxelsAndMovesEmptyTheSource)
{
    Raster source = Raster::ConstructEmpty(Raster::R8, {3, 2, 2});
    std::memset(source.GetData(), 7, source.GetDataSize());

    Raster copy = source;
    copy.Clear({1, 0, 1}, {2, 2, 1});
    EXPECT_EQ(source.GetScanLinePtr(1, 1, true)[1], 0);
    EXPECT_EQ(source.GetScanLinePtr(1, 1, true)[0], 7);
    EXPECT_EQ(source.GetScanLinePtr(1, 0, true)[1], 7);

    Raster moved = std::move(copy);
    EXPECT_EQ(moved.GetData(), source.GetData());
    EXPECT_EQ(copy.GetData(), nullptr);
    EXPECT_EQ(copy.GetDataSize(), 0u);
    EXPECT_EQ(copy.GetSize(), ivec3(0));

    // Scan lines: padded rows of 4 bytes, packed rows of 3.
    EXPECT_EQ(source.GetScanLinePtr(1, 1, true) - source.GetData(), 12);
    EXPECT_EQ(source.GetScanLinePtr(1, 1, false) - source.GetData(), 9);
}

TEST(Raster, ClearOutOfBoundsChangesNothing)
{
    ZvTest::ScriptedMessageBoxes boxes;
    Raster r = Raster::ConstructEmpty(Raster::R8, {2, 2, 2});
    std::memset(r.GetData(), 1, r.GetDataSize());
    r.Clear({1, 0, 0}, {2, 1, 1});
    r.Clear({-1, 0, 0}, {1, 1, 1});
    for (uint64_t i = 0; i < r.GetDataSize(); ++i)
        ASSERT_EQ(r.GetData()[i], 1);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_NE(boxes.Shown()[0].text.find("Can not clear region, out of bounds!"), std::string::npos);
}

TEST(Raster, ReservationFollowsTheBytes)
{
    MemoryReserver reserver([] {}, [] {});
    reserver.SetLimit(1000);
    MemoryReservation given = reserver.Reserve(100);

    Raster r = Raster::ConstructEmpty(Raster::R8, {3, 2, 1});
    r.AssignMemoryReservation(given);
    EXPECT_EQ(r.GetReservation().GetReservationSize(), 8u);
    EXPECT_EQ(given.GetReservationSize(), 92u);

    // A raster made after r's shape shares r's share and keeps it alive.
    Raster sibling = Raster::ConstructEmpty(r);
    EXPECT_TRUE(sibling.GetReservation().SharesWith(r.GetReservation()));
    EXPECT_NE(sibling.GetData(), r.GetData());

    given = MemoryReservation();
    EXPECT_EQ(reserver.GetUsed(), 8u);
    r = Raster();
    EXPECT_EQ(reserver.GetUsed(), 8u);
    sibling = Raster();
    EXPECT_EQ(reserver.GetUsed(), 0u);
}

TEST(Raster, FileMappedRastersOwnTheirFiles)
{
    ZvTest::TempDir dir;
    const std::string firstPath = (dir / "first.map").string();
    const std::string secondPath = (dir / "second.map").string();

    Raster first = Raster::ConstructEmptyFileMapped(Raster::R16, {3, 2, 2}, firstPath);
    Raster second = Raster::ConstructEmptyFileMapped(Raster::R16, {3, 2, 2}, secondPath);
    ASSERT_TRUE(first.Valid());
    ASSERT_TRUE(second.Valid());
    EXPECT_TRUE(first.IsFileMapped());
    EXPECT_EQ(boost::filesystem::file_size(firstPath), 32u);

    // Each raster has a mapping of its own.
    std::memset(first.GetData(), 0xAB, first.GetDataSize());
    EXPECT_EQ(second.GetData()[0], 0);

    // Placing through the mapping reaches the file.
    Raster block = Raster::ConstructEmpty(Raster::R16, {2, 1, 1});
    reinterpret_cast<uint16_t*>(block.GetData())[1] = 0x1234;
    second.Place(block, {1, 1, 1});
    {
        std::ifstream file(secondPath, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_EQ(bytes.size(), 32u);
        EXPECT_EQ(static_cast<uint8_t>(bytes[16 + 8 + 4]), 0x34);
        EXPECT_EQ(static_cast<uint8_t>(bytes[16 + 8 + 5]), 0x12);
    }

    // A conversion of a mapped raster is an ordinary buffer.
    EXPECT_FALSE(Raster::ConstructEmpty(first).IsFileMapped());

    Raster copy = first;
    first = Raster();
    EXPECT_TRUE(boost::filesystem::exists(firstPath));
    copy = Raster();
    EXPECT_FALSE(boost::filesystem::exists(firstPath));
    second = Raster();
    EXPECT_FALSE(boost::filesystem::exists(secondPath));
}

TEST(Raster, FileMappedKeepsAnExistingFilesContent)
{
    ZvTest::TempDir dir;
    const std::string path = (dir / "existing.map").string();
    {
        std::ofstream file(path, std::ios::binary);
        file.write("\x05\x06", 2);
    }
    Raster r = Raster::ConstructEmptyFileMapped(Raster::R8, {4, 2, 1}, path);
    ASSERT_TRUE(r.Valid());
    EXPECT_EQ(r.GetData()[0], 5);
    EXPECT_EQ(r.GetData()[1], 6);
    EXPECT_EQ(r.GetData()[7], 0);
}

TEST(Raster, FailedMappingGivesAnEmptyRasterAndNoFile)
{
    ZvTest::ScriptedMessageBoxes boxes;
    ZvTest::TempDir dir;
    const std::string missingFolder = (dir / "no" / "such.map").string();
    Raster r = Raster::ConstructEmptyFileMapped(Raster::R8, {4, 4, 4}, missingFolder);
    EXPECT_EQ(r.GetData(), nullptr);
    EXPECT_EQ(r.GetDataSize(), 0u);
    EXPECT_FALSE(r.IsFileMapped());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("Could not create file mapping object ("), std::string::npos);

    // A raster without voxels cannot be mapped, and leaves no file either.
    const std::string emptyPath = (dir / "empty.map").string();
    EXPECT_EQ(Raster::ConstructEmptyFileMapped(Raster::R8, {0, 4, 4}, emptyPath).GetData(), nullptr);
    EXPECT_FALSE(boost::filesystem::exists(emptyPath));
}
