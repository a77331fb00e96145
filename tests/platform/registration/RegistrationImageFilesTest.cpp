#include "platform/registration/RegistrationImage.h"
#include "platform/registration/RegistrationImageFiles.h"

#include "support/FileText.h"
#include "support/MetaImageFile.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace RegistrationImageFiles;
using ZvTest::WriteMetaImage;

TEST(RegistrationImageFiles, SlicesStackInTheGivenOrderAndSamplesKeepTheirValues)
{
    ZvTest::TempDir dir;
    // Three 4 x 3 planes of signed samples, each plane its own file.
    std::vector<std::string> files;
    for (int z = 0; z < 3; ++z)
    {
        std::vector<int16_t> plane(12);
        for (int i = 0; i < 12; ++i)
            plane[i] = static_cast<int16_t>(-30000 + z * 1000 + i);
        files.push_back((dir / ("plane" + std::to_string(z) + ".mha")).string());
        WriteMetaImage(files.back(), {4, 3, 1}, "MET_SHORT", plane, 2);
    }
    // Read in reverse: the order given is the order stacked.
    const std::vector<std::string> reversed(files.rbegin(), files.rend());
    RegistrationImage image;
    std::string error;
    ASSERT_TRUE(ReadImageSeries(reversed, image, error)) << error;
    EXPECT_EQ(image.geometry.dimension, 3u);
    EXPECT_EQ(image.geometry.size, (std::array<uint64_t, 3>{4, 3, 3}));
    ASSERT_EQ(image.samples.size(), 36u);
    EXPECT_EQ(image.samples[0], -28000.0f);
    EXPECT_EQ(image.samples[12 + 5], -29000.0f + 5);
    EXPECT_EQ(image.samples[35], -30000.0f + 11);

    // One file alone is a 2-D image.
    ASSERT_TRUE(ReadImageSeries({files[0]}, image, error)) << error;
    EXPECT_EQ(image.geometry.dimension, 2u);
    EXPECT_EQ(image.geometry.size, (std::array<uint64_t, 3>{4, 3, 1}));
}

TEST(RegistrationImageFiles, WrittenFilesReadBackWithTheirPlaceInSpace)
{
    ZvTest::TempDir dir;
    RegistrationGeometry geometry;
    geometry.size = {5, 4, 3};
    geometry.spacing = {0.5, 0.25, 2.0};
    geometry.origin = {-1.0, 3.0, 7.5};
    std::vector<uint16_t> samples(geometry.VoxelCount());
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint16_t>(i * 1000);

    for (const char* name : {"volume.mha", "volume.tif", "volume.nrrd", "volume.nii"})
    {
        const std::string path = (dir / name).string();
        std::string error;
        ASSERT_TRUE(WriteImageFile(path, geometry, samples.data(), SampleType::UInt16, error)) << name << error;
        RegistrationImage image;
        ASSERT_TRUE(ReadImageSeries({path}, image, error)) << name << error;
        EXPECT_EQ(image.geometry.size, geometry.size) << name;
        ASSERT_EQ(image.samples.size(), samples.size()) << name;
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ(image.samples[i], samples[i]) << name << " sample " << i;
        if (std::string(name) != "volume.tif")
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_DOUBLE_EQ(image.geometry.spacing[axis], geometry.spacing[axis]) << name;
                EXPECT_DOUBLE_EQ(image.geometry.origin[axis], geometry.origin[axis]) << name;
            }
        }
    }
    EXPECT_NE(ZvTest::ReadFile(dir / "volume.mha").find("ElementType = MET_USHORT"), std::string::npos);
}

TEST(RegistrationImageFiles, RefusesWhatDoesNotMakeOneImage)
{
    ZvTest::TempDir dir;
    const std::string volume = (dir / "volume.mha").string();
    WriteMetaImage(volume, {2, 2, 2}, "MET_UCHAR", std::vector<uint8_t>(8, 1));
    const std::string other = (dir / "other.mha").string();
    WriteMetaImage(other, {3, 2, 1}, "MET_UCHAR", std::vector<uint8_t>(6, 1), 2);
    const std::string small = (dir / "small.mha").string();
    WriteMetaImage(small, {2, 2, 1}, "MET_UCHAR", std::vector<uint8_t>(4, 1), 2);
    const std::string text = (dir / "text.tif").string();
    ZvTest::WriteFile(text, "not an image");

    struct Case
    {
        std::vector<std::string> files;
        const char* error;
    };
    const Case cases[] = {
        {{}, "the series names no file"},
        {{(dir / "missing.tif").string()}, "no known image format reads it"},
        {{text}, "no known image format reads it"},
        {{volume, volume}, "the series makes a 4-D image; registration takes 2-D and 3-D"},
        // Planes of different sizes.
        {{small, other}, nullptr},
    };
    for (const Case& c : cases)
    {
        RegistrationImage image;
        std::string error;
        EXPECT_FALSE(ReadImageSeries(c.files, image, error)) << (c.files.empty() ? "" : c.files.back());
        if (c.error != nullptr)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_FALSE(error.empty());
    }

    // A name that no format writes, a format that cannot hold a volume, a folder that is not there.
    RegistrationGeometry geometry;
    geometry.size = {2, 2, 2};
    const std::vector<uint16_t> samples(8, 7);
    for (const char* name : {"volume.unknown", "volume.png", "volume.jpg", "volume.bmp", "missing/volume.mha"})
    {
        std::string error;
        EXPECT_FALSE(WriteImageFile((dir / name).string(), geometry, samples.data(), SampleType::UInt16, error))
            << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_FALSE(boost::filesystem::exists(dir / name)) << name;
    }
    // One plane is what those formats hold.
    geometry.dimension = 2;
    geometry.size = {2, 4, 1};
    std::string error;
    ASSERT_TRUE(WriteImageFile((dir / "plane.png").string(), geometry, samples.data(), SampleType::UInt16, error))
        << error;
    RegistrationImage plane;
    ASSERT_TRUE(ReadImageSeries({(dir / "plane.png").string()}, plane, error)) << error;
    EXPECT_EQ(plane.samples, std::vector<float>(8, 7.0f));
}
