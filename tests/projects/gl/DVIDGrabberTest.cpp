#include "projects/DVIDGrabber.h"

#include "platform/dvid/DVIDConfig.h"
#include "platform/dvid/IDVIDImageService.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "projects/BaseProject.h"
#include "support/MetadataDatabase.h"
#include "support/TempDir.h"
#include "support/gl/AssetShaders.h"
#include "support/gl/GLTest.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/Texture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqscene/Mesh.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <epoxy/gl.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
constexpr auto kPatience = std::chrono::seconds(20);
constexpr int kThrowingX = 99;

// An image service whose n-th fetch waits until n gates are open. Each fetch fills
// pixel k with first + k, where first is the centre's x, and a centre at
// kThrowingX fails.
class GatedService final : public DVID::IDVIDImageService
{
public:
    void GetArbitrarySlice(int width, int height, const std::array<int, 3>& centre, const std::array<double, 3>&,
                           const std::array<double, 3>&, uint8_t* buffer, int) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const size_t index = m_started.size();
        m_started.push_back(centre[0]);
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open > index; });
        if (centre[0] == kThrowingX)
            throw std::runtime_error("the fake refuses this slice");
        for (int k = 0; k < width * height; ++k)
            buffer[k] = uint8_t(centre[0] + k);
    }

    void Open(size_t gates = 1)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open += gates;
        m_changed.notify_all();
    }
    bool WaitForStarts(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return m_started.size() >= count; });
    }
    std::vector<int> Started()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_started;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_started;
    size_t m_open = 0;
};

// Always open.
class FixedService final : public DVID::IDVIDImageService
{
public:
    explicit FixedService(std::vector<uint8_t> image) : m_image(std::move(image)) {}
    void GetArbitrarySlice(int width, int height, const std::array<int, 3>&, const std::array<double, 3>&,
                           const std::array<double, 3>&, uint8_t* buffer, int) override
    {
        ASSERT_EQ(size_t(width) * size_t(height), m_image.size());
        std::memcpy(buffer, m_image.data(), m_image.size());
    }

private:
    std::vector<uint8_t> m_image;
};

class PlainProject final : public BaseProject
{
public:
    PlainProject() : BaseProject(nullptr, false) {}
    Type GetType() const override { return Voxel; }
    void OnNonUIRender(unsigned, bool, const TQ::Camera*) override {}
};

DVIDSliceParams Slice(float x, int width = 4, int height = 2)
{
    DVIDSliceParams slice;
    slice.centre = glm::vec3(x, 0.0f, 0.0f);
    slice.step = glm::vec3(0.0f, 0.0f, 1.0f);
    slice.width = width;
    slice.height = height;
    slice.firstAxis = glm::vec3(1.0f, 0.0f, 0.0f);
    slice.secondAxis = glm::vec3(0.0f, 1.0f, 0.0f);
    return slice;
}

class DVIDGrabberTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::UseAssetShaders(ZV_ASSETS_DIR);
    }

    // A grabber whose source is the service; the config it was made with is kept.
    std::shared_ptr<DVIDGrabber> WithService(std::shared_ptr<DVID::IDVIDImageService> service,
                                             const char* server = "http://127.0.0.1:1")
    {
        auto grabber = DVIDGrabber::CreateShared();
        grabber->SetServiceFactory([this, service](const DVID::DVIDConfig& config) {
            m_configs.push_back(config);
            return service;
        });
        ZvTest::OpenMetadataDatabase(m_db, m_dir.Path());
        if (server)
            m_db.WriteString("default::dvid_server", server);
        grabber->OpenFromProject(m_db);
        return grabber;
    }

    // Runs the frame thread's drains until the condition holds.
    static bool DrainUntil(DVIDGrabber* grabber, const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (grabber)
                grabber->Update();
            TaskManager::GetInstance().RunMainThreadJobs();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    ZvTest::TempDir m_dir;
    ProjectIO::DBAccessor m_db;
    std::vector<DVID::DVIDConfig> m_configs;
};

TEST_F(DVIDGrabberTest, TheMetadataDecidesWhetherThereIsASource)
{
    struct Case
    {
        const char* server;
        const char* uuid;
        const char* dataName;
        bool hasSource;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false},
        {"http://127.0.0.1:8000", nullptr, nullptr, true},
        {nullptr, "a1b2", nullptr, true},
        {"http://127.0.0.1:8000", "a1b2", "grey scale", true},
    };
    for (const Case& c : cases)
    {
        ZvTest::TempDir dir;
        ProjectIO::DBAccessor db;
        ZvTest::OpenMetadataDatabase(db, dir.Path());
        db.AddExperiment("other");
        db.WriteString("other::dvid_server", "http://elsewhere");
        if (c.server)
            db.WriteString("default::dvid_server", c.server);
        if (c.uuid)
            db.WriteString("default::dvid_uuid", c.uuid);
        if (c.dataName)
            db.WriteString("default::dvid_datatypename", c.dataName);

        auto service = std::make_shared<GatedService>();
        std::vector<DVID::DVIDConfig> configs;
        auto grabber = DVIDGrabber::CreateShared();
        grabber->SetServiceFactory([&](const DVID::DVIDConfig& config) {
            configs.push_back(config);
            return service;
        });
        grabber->OpenFromProject(db);
        EXPECT_EQ(grabber->HasSource(), c.hasSource) << (c.server ? c.server : "") << (c.uuid ? c.uuid : "");
        ASSERT_EQ(configs.size(), c.hasSource ? 1u : 0u);
        if (c.hasSource)
        {
            EXPECT_EQ(configs[0].server, c.server ? c.server : "");
            EXPECT_EQ(configs[0].uuid, c.uuid ? c.uuid : "");
            EXPECT_EQ(configs[0].dataName, c.dataName ? c.dataName : "");
            EXPECT_EQ(configs[0].user, "anonymous");
        }

        // Without a source a request is ignored; with one, a width of 0 is.
        if (!c.hasSource)
            grabber->RequestSlice(Slice(1));
        grabber->RequestSlice(Slice(2, 0, 3));
        service->Open(4);
        grabber->RequestSlice(Slice(3, 1, 1));
        if (c.hasSource)
        {
            ASSERT_TRUE(DrainUntil(grabber.get(), [&] { return grabber->GetCurrentSlice().width == 1; }));
            EXPECT_EQ(service->Started(), std::vector<int>{3});
        }
        else
        {
            grabber->Update();
            EXPECT_TRUE(service->Started().empty());
            EXPECT_EQ(grabber->GetCurrentSlice().width, 0);
        }
    }
}

TEST_F(DVIDGrabberTest, TheNewestRequestWinsAndFailedFetchesKeepTheSlice)
{
    auto service = std::make_shared<GatedService>();
    auto grabber = WithService(service);
    ASSERT_TRUE(grabber->HasSource());

    grabber->RequestSlice(Slice(1));
    ASSERT_TRUE(service->WaitForStarts(1));
    // Both wait behind the running fetch; the second drops the first.
    grabber->RequestSlice(Slice(2));
    grabber->RequestSlice(Slice(3));

    service->Open();
    ASSERT_TRUE(DrainUntil(grabber.get(), [&] { return grabber->GetCurrentSlice().centre.x == 1.0f; }));
    service->Open();
    ASSERT_TRUE(DrainUntil(grabber.get(), [&] { return grabber->GetCurrentSlice().centre.x == 3.0f; }));
    EXPECT_EQ(service->Started(), (std::vector<int>{1, 3}));

    // Stepping by 0 fetches the current slice again; stepping moves along the step.
    grabber->StepSlice(0);
    ASSERT_TRUE(service->WaitForStarts(3));
    EXPECT_EQ(service->Started().back(), 3);
    service->Open();
    grabber->StepSlice(2);
    service->Open();
    ASSERT_TRUE(DrainUntil(grabber.get(), [&] { return grabber->GetCurrentSlice().centre.z == 2.0f; }));
    EXPECT_EQ(grabber->GetStepDirection(), glm::vec3(0.0f, 0.0f, 1.0f));

    // A fetch that throws leaves the slice as it was; the next one still arrives.
    grabber->RequestSlice(Slice(float(kThrowingX)));
    service->Open();
    ASSERT_TRUE(service->WaitForStarts(5));
    grabber->RequestSlice(Slice(7));
    service->Open();
    bool sawFailed = false;
    ASSERT_TRUE(DrainUntil(grabber.get(), [&] {
        sawFailed |= grabber->GetCurrentSlice().centre.x == float(kThrowingX);
        return grabber->GetCurrentSlice().centre.x == 7.0f;
    }));
    EXPECT_FALSE(sawFailed);
}

TEST_F(DVIDGrabberTest, TheSliceBecomesAQuadAndATexture)
{
    // Slices whose rows are not a multiple of four bytes still fill their buffer.
    EXPECT_EQ(DVIDGrabber::BufferBytes(Slice(0, 5, 3)), 16u);
    EXPECT_EQ(DVIDGrabber::BufferBytes(Slice(0, 4, 4)), 16u);
    EXPECT_EQ(DVIDGrabber::BufferBytes(Slice(0, 1, 1)), 4u);

    auto service = std::make_shared<GatedService>();
    service->Open(1);
    auto grabber = WithService(service);
    DVIDSliceParams slice;
    slice.centre = glm::vec3(10.5f, 20.0f, 30.0f);
    slice.width = 5;
    slice.height = 3;
    slice.firstAxis = glm::vec3(0.0f, 2.0f, 0.0f);
    slice.secondAxis = glm::vec3(0.0f, 0.0f, -1.0f);
    grabber->RequestSlice(slice);
    ASSERT_TRUE(DrainUntil(grabber.get(), [&] { return grabber->GetCurrentSlice().width == 5; }));

    const TQ::Mesh& mesh = grabber->GetMesh();
    ASSERT_EQ(mesh.m_verticesCount, 3);
    ASSERT_EQ(mesh.m_indicesCount, 3);
    EXPECT_EQ(mesh.m_stride, 12);
    glm::vec3 corners[3];
    std::memcpy(corners, mesh.m_rawVertices, sizeof(corners));
    const glm::vec3 c = slice.centre, a1 = slice.firstAxis, a2 = slice.secondAxis;
    EXPECT_EQ(corners[0], c - 2.5f * a1 - 1.5f * a2);
    EXPECT_EQ(corners[1], c - 1.5f * a2 + 2.5f * a1);
    EXPECT_EQ(corners[2], c - 2.5f * a1 + 1.5f * a2);
    EXPECT_EQ(std::vector<uint16_t>(mesh.m_rawShortIndices, mesh.m_rawShortIndices + 3),
              (std::vector<uint16_t>{0, 1, 2}));

    // The texture holds exactly the fifteen fetched bytes, whatever alignment was set.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    std::vector<uint8_t> expected;
    for (int k = 0; k < 15; ++k)
        expected.push_back(uint8_t(10 + k));
    std::vector<uint8_t> read(15, 0);
    glBindTexture(GL_TEXTURE_2D, grabber->GetTexture()->GetName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, read.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(read, expected);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

TEST_F(DVIDGrabberTest, AVisibleSliceIsDrawnWhereItLies)
{
    // Four columns: two bright, two dark, filling the view from x = -1 to 1.
    auto service = std::make_shared<FixedService>(std::vector<uint8_t>{200, 200, 50, 50, 200, 200, 50, 50});
    auto grabber = WithService(service);
    DVIDSliceParams slice = Slice(0);
    slice.firstAxis = glm::vec3(0.5f, 0.0f, 0.0f);
    slice.secondAxis = glm::vec3(0.0f, 1.0f, 0.0f);
    grabber->RequestSlice(slice);
    ASSERT_TRUE(DrainUntil(grabber.get(), [&] { return grabber->GetCurrentSlice().width == 4; }));

    TQ::Camera camera;
    camera.SetPosition(glm::vec3(0.0f, 0.0f, 1.0f));
    camera.SetDirection(glm::vec3(0.0f, 0.0f, -1.0f));
    camera.SetUp(glm::vec3(0.0f, 1.0f, 0.0f));
    camera.SetFrustumBounds(1.0f, 1.0f, 1.0f, 1.0f);
    camera.SetNearFar(0.1f, 10.0f);
    camera.SetFrustum();
    camera.UpdateMatrices();
    PlainProject project;

    glViewport(0, 0, kWindowSize, kWindowSize);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    grabber->Render(camera, project);
    EXPECT_EQ(ReadPixel(kWindowSize / 2, kWindowSize / 2), ZvTest::Rgba(0, 0, 255)) << "hidden slices are not drawn";

    grabber->SetVisible(true);
    grabber->Render(camera, project);
    EXPECT_EQ(ReadPixel(kWindowSize / 4, kWindowSize / 2), ZvTest::Rgba(200, 200, 200));
    EXPECT_EQ(ReadPixel(3 * kWindowSize / 4, kWindowSize / 2), ZvTest::Rgba(50, 50, 50));
    glUseProgram(0);
    TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
}

TEST_F(DVIDGrabberTest, ClosingDuringAFetchReleasesTheGrabberOnTheFrameThread)
{
    auto service = std::make_shared<GatedService>();
    auto grabber = WithService(service);
    grabber->RequestSlice(Slice(1));
    ASSERT_TRUE(service->WaitForStarts(1));
    grabber->RequestSlice(Slice(2));

    std::weak_ptr<DVIDGrabber> watch = grabber;
    grabber.reset();
    EXPECT_FALSE(watch.expired()) << "the running and the queued fetch keep the grabber";
    service->Open(2);
    // The worker hands its references to the frame thread's drain, which ends the
    // grabber; the completions left in its own queue go with it.
    EXPECT_TRUE(DrainUntil(nullptr, [&] { return watch.expired(); }));
    EXPECT_EQ(service->Started(), (std::vector<int>{1, 2}));
}
} // namespace
