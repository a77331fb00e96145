#include "foundation/voxels/imageprocessing/registration/ElastixRegistration.h"

#include "configsettings/ConfigManager.h"
#include "platform/registration/FakeRegistrationBackend.h"
#include "platform/registration/RegistrationImageFiles.h"
#include "taskmanager/taskmanager.h"

#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/MetaImageFile.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace fs = boost::filesystem;

namespace
{
// Polls until the run has ended, with a limit no working run comes near.
void WaitForEnd(const ElastixRegistration& registration)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (registration.GetProgress() < 1.0f && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(registration.GetProgress(), 1.0f);
}

// A gate that holds whoever waits on it until it opens.
class Gate
{
public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

std::vector<float> ReadSamples(const std::string& path)
{
    RegistrationImage image;
    std::string error;
    EXPECT_TRUE(RegistrationImageFiles::ReadImageSeries({path}, image, error)) << path << ": " << error;
    return image.samples;
}

class ElastixRegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_dir / "tmp");
        m_temp.emplace("TMPDIR", (m_dir / "tmp").string());
    }

    // A 4 x 3 x 2 unsigned 8-bit volume whose samples rise from `low` by `step`.
    std::string Volume(const std::string& name, int low = 0, int step = 1)
    {
        std::vector<uint8_t> samples(24);
        for (int i = 0; i < 24; ++i)
            samples[i] = static_cast<uint8_t>(low + i * step);
        const std::string path = (m_dir / name).string();
        ZvTest::WriteMetaImage(path, {4, 3, 2}, "MET_UCHAR", samples);
        return path;
    }

    std::string Target(const std::string& name) const { return (m_dir / name).string(); }

    ZvTest::TempDir m_dir;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_temp;
};
} // namespace

TEST_F(ElastixRegistrationTest, ProgressStepsThroughTheFixedImageAndEachRegistration)
{
    // One worker, held, so the run cannot start before the first look at the progress.
    TaskManager::GetInstance().SetThreadCount(1);
    Gate pool;
    TaskManager::GetInstance().PushBack(new Task([&pool](Task::OnComplete&) { pool.Wait(); }));

    ElastixRegistration registration;
    auto backend = std::make_shared<FakeRegistrationBackend>();
    std::vector<float> seen;
    backend->behaviour = [&](const RegistrationImage&, const RegistrationImage& moving, RegistrationImage& result,
                             std::string&) {
        seen.push_back(registration.GetProgress());
        result = moving;
        return true;
    };
    registration.SetBackend(backend);
    for (const char* name : {"a.mha", "b.mha", "c.mha"})
        ASSERT_TRUE(registration.AddImageSeries({Volume(name)}));

    ASSERT_TRUE(registration.WriteRegisteredFiles({Target("a.tif"), Target("b.tif"), Target("c.tif")}));
    EXPECT_EQ(registration.GetProgress(), 0.0f);
    pool.Open();
    WaitForEnd(registration);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0], 0.1f, 1e-6);
    EXPECT_NEAR(seen[1], 0.55f, 1e-6);
    EXPECT_FALSE(registration.HasFailed());
    for (const char* name : {"a.tif", "b.tif", "c.tif"})
        EXPECT_TRUE(fs::exists(Target(name))) << name;
}

TEST_F(ElastixRegistrationTest, CountsOfSeriesAndTargetsAreChecked)
{
    ZvTest::LogCapture log;
    ElastixRegistration registration;
    auto backend = std::make_shared<FakeRegistrationBackend>();
    registration.SetBackend(backend);

    // One series: nothing to register, nothing written, and the run still ends.
    ASSERT_TRUE(registration.AddImageSeries({Volume("only.mha")}));
    ASSERT_TRUE(registration.WriteRegisteredFiles({Target("only.tif")}));
    WaitForEnd(registration);
    EXPECT_FALSE(registration.HasFailed());
    EXPECT_FALSE(fs::exists(Target("only.tif")));
    EXPECT_EQ(backend->calls, 0);

    for (int i = 1; i < 4; ++i)
        ASSERT_TRUE(registration.AddImageSeries({Volume("more.mha")}));
    EXPECT_FALSE(log.Contains("E: "));
    EXPECT_FALSE(registration.AddImageSeries({Volume("fifth.mha")}));
    EXPECT_TRUE(log.Contains("E: Cannot register more than four images.\n"));

    for (const std::vector<std::string>& targets :
         {std::vector<std::string>{}, std::vector<std::string>(3, Target("x.tif")),
          std::vector<std::string>(5, Target("x.tif"))})
    {
        log.Clear();
        EXPECT_FALSE(registration.WriteRegisteredFiles(targets)) << targets.size();
        EXPECT_TRUE(log.Contains("E: Number of target paths given for registration must match number of images for "
                                 "registration.\n"));
    }
    // Four series, four targets: the fifth was not kept.
    std::vector<std::string> targets;
    for (int i = 0; i < 4; ++i)
        targets.push_back(Target("out" + std::to_string(i) + ".mha"));
    ASSERT_TRUE(registration.WriteRegisteredFiles(targets));
    WaitForEnd(registration);
    EXPECT_EQ(backend->calls, 3);
    EXPECT_FALSE(registration.HasFailed());
}

// Whatever the fixed image's samples, every written file spans 0 to 65535 and keeps
// the order of the samples; the fixed image itself is left as read.
TEST_F(ElastixRegistrationTest, EveryPixelTypeIsWrittenOverTheFull16BitRange)
{
    struct Case
    {
        const char* what;
        const char* elementType;
        std::function<void(const std::string&)> write;
        std::vector<double> values;
    };
    auto values = [](double low, double step) {
        std::vector<double> list(24);
        for (int i = 0; i < 24; ++i)
            list[i] = low + step * ((i * 7) % 24);
        return list;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, const char* type, std::vector<double> list, auto sampleType) {
        using Sample = decltype(sampleType);
        cases.push_back({what, type,
                         [list, type](const std::string& path) {
                             std::vector<Sample> samples(list.begin(), list.end());
                             ZvTest::WriteMetaImage(path, {4, 3, 2}, type, samples);
                         },
                         list});
    };
    add("signed 16-bit", "MET_SHORT", values(-32768.0, 1000.0), int16_t());
    add("unsigned 16-bit", "MET_USHORT", values(300.0, 17.0), uint16_t());
    add("8-bit", "MET_UCHAR", values(10.0, 3.0), uint8_t());
    add("signed 8-bit", "MET_CHAR", values(-100.0, 5.0), int8_t());
    add("float", "MET_FLOAT", values(-0.3, 0.0123), float());

    for (const Case& c : cases)
    {
        ElastixRegistration registration;
        registration.SetBackend(std::make_shared<FakeRegistrationBackend>());
        const std::string fixed = Target("fixed.mha");
        c.write(fixed);
        ASSERT_TRUE(registration.AddImageSeries({fixed})) << c.what;
        ASSERT_TRUE(registration.AddImageSeries({Volume("moving.mha", 5, 2)})) << c.what;

        const std::string fixedOut = Target("fixed-out.mha");
        const std::string movingOut = Target("moving-out.mha");
        ASSERT_TRUE(registration.WriteRegisteredFiles({fixedOut, movingOut}));
        WaitForEnd(registration);
        ASSERT_FALSE(registration.HasFailed()) << c.what;
        const std::string first = ZvTest::ReadFile(fixedOut);
        EXPECT_NE(first.find("ElementType = MET_USHORT"), std::string::npos) << c.what;

        const std::vector<float> written = ReadSamples(fixedOut);
        ASSERT_EQ(written.size(), c.values.size()) << c.what;
        const double low = *std::min_element(c.values.begin(), c.values.end());
        const double high = *std::max_element(c.values.begin(), c.values.end());
        for (size_t i = 0; i < written.size(); ++i)
            EXPECT_NEAR(written[i], (c.values[i] - low) * 65535.0 / (high - low), 0.51) << c.what << " " << i;
        EXPECT_EQ(*std::min_element(written.begin(), written.end()), 0.0f) << c.what;
        EXPECT_EQ(*std::max_element(written.begin(), written.end()), 65535.0f) << c.what;
        const std::vector<float> moving = ReadSamples(movingOut);
        EXPECT_EQ(*std::min_element(moving.begin(), moving.end()), 0.0f) << c.what;
        EXPECT_EQ(*std::max_element(moving.begin(), moving.end()), 65535.0f) << c.what;

        // A second run starts from the image as read, not from what the first wrote.
        ASSERT_TRUE(registration.WriteRegisteredFiles({fixedOut, movingOut}));
        WaitForEnd(registration);
        EXPECT_EQ(ZvTest::ReadFile(fixedOut), first) << c.what;
    }
}

TEST_F(ElastixRegistrationTest, FailuresEndTheRunFailedAndNameThePath)
{
    const std::string a = Volume("a.mha");
    const std::string b = Volume("b.mha", 3, 2);
    const std::string plane = (m_dir / "plane.mha").string();
    ZvTest::WriteMetaImage(plane, {4, 3, 1}, "MET_UCHAR", std::vector<uint8_t>(12, 9), 2);
    fs::create_directories(m_dir / "out");
    const std::string fixedOut = (m_dir / "out" / "fixed.mha").string();
    const std::string movingOut = (m_dir / "out" / "moving.tif").string();
    const std::string missingFolder = (m_dir / "missing" / "fixed.mha").string();
    const std::string volumeAsPng = (m_dir / "out" / "moving.png").string();

    auto failing = std::make_shared<FakeRegistrationBackend>();
    failing->behaviour = [](const RegistrationImage&, const RegistrationImage&, RegistrationImage&,
                            std::string& error) {
        error = "the metric found no overlap";
        return false;
    };
    struct Case
    {
        const char* what;
        std::vector<std::string> series;
        std::vector<std::string> targets;
        std::shared_ptr<RegistrationBackend> backend;
        // What the log says, and which targets exist after the run.
        std::string logged;
        std::vector<bool> written;
    };
    const Case cases[] = {
        {"unwritable fixed target", {a, b}, {missingFolder, movingOut}, nullptr,
         "E: The registered file " + missingFolder + " could not be written: ", {false, false}},
        {"format that cannot hold a volume", {a, b}, {fixedOut, volumeAsPng}, nullptr,
         "E: The registered file " + volumeAsPng + " could not be written: ", {true, false}},
        {"failed registration", {a, b}, {fixedOut, movingOut}, failing,
         "E: The series " + b + " could not be registered onto " + a + ": the metric found no overlap\n",
         {true, false}},
        {"images of different dimension", {a, plane}, {fixedOut, movingOut}, nullptr,
         "E: The series " + plane + " is 2-D and cannot be registered onto the 3-D series " + a + ".\n",
         {false, false}},
    };
    for (const Case& c : cases)
    {
        fs::remove_all(m_dir / "out");
        fs::create_directories(m_dir / "out");
        ZvTest::LogCapture log;
        ElastixRegistration registration;
        registration.SetBackend(c.backend != nullptr ? c.backend : std::make_shared<FakeRegistrationBackend>());
        for (const std::string& series : c.series)
            ASSERT_TRUE(registration.AddImageSeries({series})) << c.what;
        ASSERT_TRUE(registration.WriteRegisteredFiles(c.targets)) << c.what;
        WaitForEnd(registration);
        EXPECT_TRUE(registration.HasFailed()) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what << "\n" << log.Text();
        for (size_t i = 0; i < c.targets.size(); ++i)
            EXPECT_EQ(fs::exists(c.targets[i]), c.written[i]) << c.what << " " << c.targets[i];
        // Nothing half-made is left beside the targets.
        size_t entries = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_dir / "out"))
            entries += entry.path().filename().string().rfind(".zv-", 0) == 0 ? 100 : 1;
        EXPECT_EQ(entries, static_cast<size_t>(std::count(c.written.begin(), c.written.end(), true))) << c.what;
    }
}

TEST_F(ElastixRegistrationTest, TheProgramComesFromTheSettingAndAMissingOneFailsTheRun)
{
    ZvTest::LogCapture log;
    ConfigManager::SetStringVariable(ElastixRegistration::kProgramSetting, "/nonexistent/elastix");
    ElastixRegistration registration;
    ASSERT_TRUE(registration.AddImageSeries({Volume("a.mha")}));
    ASSERT_TRUE(registration.AddImageSeries({Volume("b.mha", 1, 3)}));
    ASSERT_TRUE(registration.WriteRegisteredFiles({Target("a.tif"), Target("b.tif")}));
    WaitForEnd(registration);
    EXPECT_TRUE(registration.HasFailed());
    EXPECT_TRUE(log.Contains("the elastix program \"/nonexistent/elastix\" could not be started: No such file or "
                             "directory"))
        << log.Text();
    EXPECT_FALSE(fs::exists(Target("b.tif")));
    // The private folder went with the failure.
    EXPECT_TRUE(fs::is_empty(m_dir / "tmp"));
    // A run that fails does not stay failed: the next one starts clean.
    registration.SetBackend(std::make_shared<FakeRegistrationBackend>());
    ASSERT_TRUE(registration.WriteRegisteredFiles({Target("a.tif"), Target("b.tif")}));
    WaitForEnd(registration);
    EXPECT_FALSE(registration.HasFailed());
}

TEST_F(ElastixRegistrationTest, SeriesThatCannotBeReadAreRefusedWithTheirPath)
{
    ZvTest::LogCapture log;
    ElastixRegistration registration;
    const std::string missing = Target("missing.tif");
    EXPECT_FALSE(registration.AddImageSeries({missing}));
    EXPECT_TRUE(log.Contains("E: The image series " + missing + " cannot be read: no known image format reads it\n"))
        << log.Text();
    EXPECT_FALSE(registration.AddImageSeries({}));
    EXPECT_TRUE(log.Contains("E: The image series cannot be read: the series names no file\n"));
    // Nothing was kept: one target is one too many.
    EXPECT_FALSE(registration.WriteRegisteredFiles({Target("x.tif")}));
}

// While a run goes on, its series stay as they are and the object stays alive.
TEST_F(ElastixRegistrationTest, ARunKeepsItsSeriesAndDestructionWaitsForIt)
{
    ZvTest::LogCapture log;
    auto registration = std::make_unique<ElastixRegistration>();
    Gate entered;
    Gate release;
    auto backend = std::make_shared<FakeRegistrationBackend>();
    backend->behaviour = [&](const RegistrationImage&, const RegistrationImage& moving, RegistrationImage& result,
                             std::string&) {
        entered.Open();
        release.Wait();
        result = moving;
        return true;
    };
    registration->SetBackend(backend);
    ASSERT_TRUE(registration->AddImageSeries({Volume("a.mha")}));
    ASSERT_TRUE(registration->AddImageSeries({Volume("b.mha", 2, 1)}));
    ASSERT_TRUE(registration->WriteRegisteredFiles({Target("a.mha"), Target("b.tif")}));
    entered.Wait();

    EXPECT_FALSE(registration->AddImageSeries({Volume("c.mha")}));
    EXPECT_TRUE(log.Contains("E: Cannot add an image series while the registration runs.\n"));

    std::thread destroyer([&registration] { registration.reset(); });
    release.Open();
    destroyer.join();
    EXPECT_TRUE(fs::exists(Target("b.tif")));
}

TEST_F(ElastixRegistrationTest, ARunThePoolDropsStillEnds)
{
    ZvTest::LogCapture log;
    TaskManager::GetInstance().SetThreadCount(1);
    Gate pool;
    TaskManager::GetInstance().PushBack(new Task([&pool](Task::OnComplete&) { pool.Wait(); }));
    ElastixRegistration registration;
    registration.SetBackend(std::make_shared<FakeRegistrationBackend>());
    ASSERT_TRUE(registration.AddImageSeries({Volume("a.mha")}));
    ASSERT_TRUE(registration.AddImageSeries({Volume("b.mha", 2, 1)}));
    ASSERT_TRUE(registration.WriteRegisteredFiles({Target("a.mha"), Target("b.mha")}));
    TaskManager::GetInstance().ClearPending();
    EXPECT_EQ(registration.GetProgress(), 1.0f);
    EXPECT_TRUE(registration.HasFailed());
    EXPECT_TRUE(log.Contains("E: The registration was dropped before it ran.\n"));
    pool.Open();
    TaskManager::GetInstance().WaitUntilIdle();
}
