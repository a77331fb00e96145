#include "configsettings/ConfigManager.h"
#include "foundation/voxels/DecoratorFactories.h"
#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/imageprocessing/registration/ElastixRegistration.h"
#include "platform/registration/FakeRegistrationBackend.h"
#include "platform/registration/RegistrationBackend.h"
#include "platform/registration/RegistrationImageFiles.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/StandardProjectFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
constexpr int kSize = 32;
constexpr int kShift = 3;

// Blobs of scattered places, sizes and brightness, so that the intensity
// registration has structure to hold on to everywhere; the moving volume has them
// `shift` voxels further along x.
float Blobs(int x, int y, int z, int shift)
{
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xFFFF) / 65536.0;
    };
    double sum = 0.0;
    for (int i = 0; i < 24; ++i)
    {
        const double dx = x - shift - (4 + 24 * next());
        const double dy = y - (4 + 24 * next());
        const double dz = z - (4 + 24 * next());
        const double radius = 1.5 + 2.5 * next();
        const double brightness = 200 + 800 * next();
        sum += brightness * std::exp(-(dx * dx + dy * dy + dz * dz) / (2.0 * radius * radius));
    }
    return static_cast<float>(sum);
}

RegistrationGeometry Cube(int planes)
{
    RegistrationGeometry geometry;
    geometry.dimension = planes == 1 ? 2 : 3;
    geometry.size = {kSize, kSize, static_cast<uint64_t>(planes)};
    return geometry;
}

double MeanDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    // Inside a margin, away from the border that the resampling fills with zeros.
    constexpr int kMargin = 5;
    double sum = 0.0;
    int count = 0;
    for (int z = kMargin; z < kSize - kMargin; ++z)
        for (int y = kMargin; y < kSize - kMargin; ++y)
            for (int x = kMargin; x < kSize - kMargin; ++x)
            {
                const size_t i = (static_cast<size_t>(z) * kSize + y) * kSize + x;
                sum += std::abs(static_cast<double>(a[i]) - b[i]);
                ++count;
            }
    return sum / count;
}

std::vector<float> ReadSamples(const std::string& path)
{
    RegistrationImage image;
    std::string error;
    EXPECT_TRUE(RegistrationImageFiles::ReadImageSeries({path}, image, error)) << error;
    return image.samples;
}
} // namespace

using RegistrationRunTest = ZvTest::StandardProjectTest;

// The elastix program aligns a shifted volume onto the fixed one, and the written
// files convert into a two-channel project.
TEST_F(RegistrationRunTest, ShiftedSeriesRegisterIntoAlignedFilesThatConvertAsChannels)
{
    // The fixed series as 2-D TIFF planes, the moving one as a single float volume.
    std::vector<std::string> planes;
    std::string error;
    for (int z = 0; z < kSize; ++z)
    {
        std::vector<uint16_t> plane(kSize * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                plane[y * kSize + x] = static_cast<uint16_t>(std::lround(Blobs(x, y, z, 0)));
        planes.push_back((m_dir / ("fixed" + std::to_string(z) + ".tif")).string());
        ASSERT_TRUE(RegistrationImageFiles::WriteImageFile(planes.back(), Cube(1), plane.data(),
                                                           RegistrationImageFiles::SampleType::UInt16, error))
            << error;
    }
    std::vector<float> moving(kSize * kSize * kSize);
    for (int z = 0; z < kSize; ++z)
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                moving[(static_cast<size_t>(z) * kSize + y) * kSize + x] = Blobs(x, y, z, kShift);
    const std::string movingPath = (m_dir / "moving.mha").string();
    ASSERT_TRUE(RegistrationImageFiles::WriteImageFile(movingPath, Cube(kSize), moving.data(),
                                                       RegistrationImageFiles::SampleType::Float32, error))
        << error;

    const std::string fixedOut = (m_dir / "fixed-registered.tif").string();
    const std::string movingOut = (m_dir / "moving-registered.tif").string();
    const std::string unregisteredOut = (m_dir / "moving-unregistered.tif").string();
    ZvTest::LogCapture log;
    // The shipped default: the program found on PATH.
    ConfigManager::SetStringVariable(ElastixRegistration::kProgramSetting, "elastix");
    {
        ElastixRegistration registration;
        ASSERT_TRUE(registration.AddImageSeries(planes));
        ASSERT_TRUE(registration.AddImageSeries({movingPath}));
        ASSERT_TRUE(registration.WriteRegisteredFiles({fixedOut, movingOut}));
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        while (registration.GetProgress() < 1.0f && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(registration.GetProgress(), 1.0f);
        ASSERT_FALSE(registration.HasFailed()) << log.Text();

        // The same moving volume written without registration, for comparison.
        registration.SetBackend(std::make_shared<FakeRegistrationBackend>());
        ASSERT_TRUE(registration.WriteRegisteredFiles({fixedOut, unregisteredOut}));
        while (registration.GetProgress() < 1.0f && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(registration.HasFailed());
    }
    const std::vector<float> fixed = ReadSamples(fixedOut);
    const std::vector<float> registered = ReadSamples(movingOut);
    const std::vector<float> unregistered = ReadSamples(unregisteredOut);
    ASSERT_EQ(registered.size(), fixed.size());
    const double before = MeanDifference(unregistered, fixed);
    const double after = MeanDifference(registered, fixed);
    EXPECT_LT(after, 0.25 * before) << "before " << before << ", after " << after;
    EXPECT_LT(after, 0.03 * 65535) << "before " << before << ", after " << after;

    // The two files become the channels of one project.
    ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), "registered");
    ConversionDriver driver;
    driver.SetInput(Combine2(OpenTIFFs({fixedOut}, false), OpenTIFFs({movingOut}, false)));
    driver.SetOutput(project);
    driver.Start();
    ASSERT_FALSE(driver.HasFailed()) << driver.GetFailureReason();
    ASSERT_EQ(project.GetStatus(), ProjectIO::PS_CONVERSION_DONE);
    EXPECT_EQ(project.GetChannelCount(), ProjectIO::TwoChannels);
    EXPECT_EQ(project.GetDataType(), ProjectIO::UINT16);
}
