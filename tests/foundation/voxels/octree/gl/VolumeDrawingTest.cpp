#include "FakeOctreeProject.h"
#include "VolumeDrawingFixture.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "support/gl/GLTest.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqshader/Shader.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using ZvTest::FakeHost;
using ZvTest::FakeOctreeProject;
using ZvTest::FakePlacement;

constexpr int kSize = 64;

// A driver over the box [-1, 1]^3 with a real renderer and the project's render
// schemes, seen by a camera on the z axis into a 64 x 64 target with depth.
class VolumeDrawingTest : public ZvTest::VolumeDrawingFixture
{
protected:
    void SetUp() override
    {
        VolumeDrawingFixture::SetUp();
        AimDownZ(m_camera);
        m_host.head = glm::vec3(0.0f, 0.0f, 4.0f);
        ASSERT_EQ(m_target.Init(kSize, kSize, true, false, true, false), 0);
    }

    void TearDown() override
    {
        m_target.Unbind();
        VolumeDrawingFixture::TearDown();
    }

    // One brick of constant value (or the given raster) as the whole tree.
    void Open(const Raster& raster)
    {
        m_fake = std::make_shared<FakeOctreeProject>(8, 0, raster.GetSize(), ProjectIO::UINT16);
        m_fake->SetBlockRaster(raster);
        m_placement = std::make_unique<FakePlacement>(OctreeBox{glm::vec3(-1.0f), glm::vec3(1.0f)});
        ASSERT_TRUE(m_driver.Init(ProjectIO::Project(m_fake), m_placement.get(), m_schemes.get(), &m_renderer,
                                  &m_host, false));
        m_driver.SetDrawnEye(m_camera, m_host.head);
        m_driver.Update();
        ASSERT_TRUE(m_driver.IsNodeLoaded(0));
    }

    static Raster Constant(uint16_t value, int n = 16)
    {
        Raster r = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT16, 1), glm::ivec3(n));
        uint16_t* data = reinterpret_cast<uint16_t*>(r.GetData());
        for (size_t i = 0; i < size_t(n) * n * n; ++i)
            data[i] = value;
        return r;
    }

    void DrawInto(float sceneDepth = 1.0f)
    {
        m_target.Bind();
        glViewport(0, 0, kSize, kSize);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepth(sceneDepth);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        m_driver.Draw(m_target.GetDepthTexture()->GetName(), false, &m_camera);
        m_target.BindRead();
    }

    int Red(int x, int y) { return int(ReadPixel(x, y) & 0xFF); }

    // The eight bricks of m_fake (a tree of one level) over the box, seen from above
    // one corner, every brick on the GPU.
    void OpenEightBricksFromACorner()
    {
        m_placement = std::make_unique<FakePlacement>(OctreeBox{glm::vec3(-1.0f), glm::vec3(1.0f)});
        ASSERT_TRUE(m_driver.Init(ProjectIO::Project(m_fake), m_placement.get(), m_schemes.get(), &m_renderer,
                                  &m_host, false));
        m_host.head = glm::vec3(1.5f, 2.0f, 3.0f);
        m_camera.SetPosition(m_host.head);
        m_camera.LookAt(glm::vec3(0.0f));
        m_camera.SetFrustum();
        m_camera.SetPixelsPerRadian(1.0f);
        m_driver.SetDrawnEye(m_camera, m_host.head);
        for (int i = 0; i < 4; ++i)
            m_driver.Update();
        ASSERT_TRUE(m_driver.IsNodeLoaded(8));
    }

    // The stored value of a unit log-scale slider that gives the shader v.
    static glm::vec2 SliderFor(const RenderSchemes::Render::Vec2Parameter& p, glm::vec2 v)
    {
        return glm::log(v * (glm::exp(p.max) - glm::exp(p.min)) + glm::exp(p.min));
    }

    // A picture with the same ray jitter every time, so that two can be compared.
    std::vector<uint8_t> DrawWithFixedJitter()
    {
        std::srand(7);
        DrawInto();
        return ReadPixels(0, 0, kSize, kSize);
    }

    // How far a quick picture strays from its reference (the largest difference of a
    // byte), and how many of the reference's samples are lit: of its red channel, or
    // of any colour channel.
    struct Difference
    {
        int worst = 0;
        int lit = 0;
    };
    static Difference Compare(const std::vector<uint8_t>& reference, const std::vector<uint8_t>& quick,
                              bool anyColourChannel)
    {
        Difference d;
        for (size_t i = 0; i < reference.size() && i < quick.size(); ++i)
        {
            d.worst = std::max(d.worst, std::abs(int(reference[i]) - int(quick[i])));
            const bool counted = anyColourChannel ? i % 4 != 3 : i % 4 == 0;
            d.lit += counted && reference[i] > 8 ? 1 : 0;
        }
        return d;
    }

    void SetOption(const char* name, bool on)
    {
        m_schemes->GetCurrentRender().EnableOption(name, on, true);
    }

    FakeHost m_host;
    std::shared_ptr<FakeOctreeProject> m_fake;
    std::unique_ptr<FakePlacement> m_placement;
    OctreeDriver m_driver;
    TQ::Camera m_camera;
    FBO m_target;
};

TEST_F(VolumeDrawingTest, ConstantVolumeFillsItsProjectedBoxOnly)
{
    Open(Constant(30000));
    DrawInto();
    // The front face spans about 26 pixels either side of the centre.
    EXPECT_GT(Red(32, 32), 20);
    EXPECT_GT(Red(14, 32), 20);
    EXPECT_EQ(Red(2, 2), 0);
    EXPECT_EQ(Red(32, 62), 0);
    EXPECT_EQ(Red(62, 32), 0);
    ASSERT_EQ(m_driver.GetDrawList().size(), 1u);
}

TEST_F(VolumeDrawingTest, SceneDepthInFrontHidesTheVolume)
{
    Open(Constant(30000));
    DrawInto(0.5f);  // a surface close to the camera covers the view
    EXPECT_EQ(Red(32, 32), 0);
}

TEST_F(VolumeDrawingTest, CutPlaneRemovesItsHalf)
{
    Open(Constant(30000));
    m_driver.SetCutPlaneObject(glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));  // x < 0 is cut away
    EXPECT_TRUE(m_schemes->GetCurrentRender().IsOptionEnabled("CUT_PLANE"));
    DrawInto();
    EXPECT_EQ(Red(20, 32), 0);
    EXPECT_GT(Red(44, 32), 20);
}

// Emission and absorption at the default opacity: a bright core four voxels deep
// shows near its own value through the faint haze around it, which itself stays
// nearly clear (fainter than its brightest sample), however deep the volume.
TEST_F(VolumeDrawingTest, EmissionShowsABrightCoreNearItsValueThroughAFaintHaze)
{
    Raster raster = Constant(8000);
    uint16_t* data = reinterpret_cast<uint16_t*>(raster.GetData());
    for (int z = 6; z < 10; ++z)
        for (int y = 6; y < 10; ++y)
            for (int x = 6; x < 10; ++x)
                data[(z * 16 + y) * 16 + x] = 60000;
    Open(raster);

    SetOption("MAXPROJECTION", true);
    DrawInto();
    const int mipCore = Red(32, 32);
    const int mipRim = Red(20, 32);
    EXPECT_GT(mipCore, 150);
    EXPECT_LT(mipRim * 3, mipCore);

    SetOption("MAXPROJECTION", false);
    SetOption("EMISSION", true);
    DrawInto();
    const int emissionCore = Red(32, 32);
    const int emissionRim = Red(20, 32);
    EXPECT_GT(emissionRim, 0);
    EXPECT_GE(emissionCore * 10, mipCore * 8) << emissionCore << " against " << mipCore;
    EXPECT_LT(emissionRim * 2, mipRim) << emissionRim << " against " << mipRim;
}

TEST_F(VolumeDrawingTest, ContrastRaisesTheWindowedValueToItsPower)
{
    Open(Constant(30000));
    float* contrast = nullptr;
    for (auto& parameter : m_schemes->GetCurrentRender().GetFloatVect())
        if (parameter.uniform == "u_contrast")
            contrast = &parameter.value;
    ASSERT_NE(contrast, nullptr);

    SetOption("MAXPROJECTION", true);
    DrawInto();
    const int linear = Red(32, 32);
    *contrast = 2.0f;
    DrawInto();
    const int squared = Red(32, 32);
    EXPECT_GT(linear, 60);
    EXPECT_NEAR(squared, linear * linear / 255, 3);

    SetOption("MAXPROJECTION", false);
    SetOption("EMISSION", true);
    *contrast = 1.0f;
    DrawInto();
    const int emissionLinear = Red(32, 32);
    *contrast = 2.0f;
    DrawInto();
    EXPECT_GT(emissionLinear, 0);
    EXPECT_LT(Red(32, 32), emissionLinear);
}

TEST_F(VolumeDrawingTest, HeadSphereHidesOnlyWhatItCovers)
{
    // A bright core in a dim volume, seen from the head at z = 4 along the axis.
    Raster raster = Constant(8000);
    uint16_t* data = reinterpret_cast<uint16_t*>(raster.GetData());
    for (int z = 6; z < 10; ++z)
        for (int y = 6; y < 10; ++y)
            for (int x = 6; x < 10; ++x)
                data[(z * 16 + y) * 16 + x] = 60000;
    Open(raster);
    SetOption("MAXPROJECTION", true);
    const float saved = ConfigManager::GetFloatVariable("headClippingRadius");
    struct Case
    {
        float radius;
        int low;
        int high;
    };
    // 1: the sphere ends before the volume; 4.5: it swallows the near half with the
    // core, the far half stays; 10: it holds the whole volume.
    for (const Case c : {Case{1.0f, 150, 255}, Case{4.5f, 1, 60}, Case{10.0f, 0, 0}})
    {
        ConfigManager::SetFloatVariable("headClippingRadius", c.radius);
        DrawInto();
        EXPECT_GE(Red(32, 32), c.low) << "radius " << c.radius;
        EXPECT_LE(Red(32, 32), c.high) << "radius " << c.radius;
    }
    m_driver.SetUseHeadClipping(false);
    DrawInto();
    EXPECT_GT(Red(32, 32), 150);
    ConfigManager::SetFloatVariable("headClippingRadius", saved);
}

TEST_F(VolumeDrawingTest, DistanceFadeDimsEachBrickOnce)
{
    // The same constant volume as one brick and as eight. The fade may dim the
    // split picture a little more (its far bricks start farther away), but each
    // brick's share only once.
    SetOption("EMISSION", true);
    Open(Constant(15000));
    OctreeDriver split;
    auto fake = std::make_shared<FakeOctreeProject>(8, 1, glm::ivec3(8), ProjectIO::UINT16);
    fake->SetBlockRaster(Constant(15000, 8));
    ASSERT_TRUE(split.Init(ProjectIO::Project(fake), m_placement.get(), m_schemes.get(), &m_renderer, &m_host, false));
    m_camera.SetPixelsPerRadian(1.0f);
    split.SetDrawnEye(m_camera, m_host.head);
    for (int i = 0; i < 4; ++i)
        split.Update();
    ASSERT_TRUE(split.IsNodeLoaded(1));

    const auto centre = [&](OctreeDriver& driver, bool fade) {
        ConfigManager::SetBoolVariable("distanceFade", fade);
        m_target.Bind();
        glViewport(0, 0, kSize, kSize);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        driver.Draw(m_target.GetDepthTexture()->GetName(), false, &m_camera);
        m_target.BindRead();
        return float(Red(32, 32));
    };
    const float whole = centre(m_driver, true) / centre(m_driver, false);
    const float parts = centre(split, true) / centre(split, false);
    ConfigManager::SetBoolVariable("distanceFade", false);
    ASSERT_EQ(split.GetDrawList().size(), 8u);
    EXPECT_GT(whole, 0.4f);
    EXPECT_LT(whole, 0.95f);
    EXPECT_GT(parts, whole * 0.9f);
    EXPECT_LT(parts, whole * 1.02f);
}

TEST_F(VolumeDrawingTest, TheOverlapMaskTintsTheVolumeOnlyWhileItHoldsTheId)
{
    Open(Constant(30000));
    SetOption("MAXPROJECTION", true);
    const auto redOverGreen = [&] {
        DrawInto();
        const uint32_t pixel = ReadPixel(32, 32);
        return int(pixel & 0xFF) - int((pixel >> 8) & 0xFF);
    };
    EXPECT_EQ(redOverGreen(), 0);
    m_renderer.ResetOverlapMask(false);
    std::shared_ptr<Raster> overlap = m_renderer.GetOverlapMaskRaster();
    ASSERT_TRUE(overlap && overlap->GetDataType() == Raster::R16);
    uint16_t* ids = reinterpret_cast<uint16_t*>(overlap->GetData());
    std::fill(ids, ids + overlap->GetDataSize() / 2, m_renderer.GetMaskID());
    m_renderer.ResetOverlapMask(true);
    EXPECT_GT(redOverGreen(), 20);
    m_renderer.ResetOverlapMask(false);
    EXPECT_EQ(redOverGreen(), 0);
}

TEST(BrickValueRange, SingleChannelIntegerBricksOnly)
{
    // Odd rows of bytes carry padding to four bytes, which must not count.
    Raster bytes = Raster::ConstructEmpty(Raster::R8, glm::ivec3(3, 2, 2));
    ASSERT_EQ(bytes.GetDataSize(), 16u);
    std::fill(bytes.GetData(), bytes.GetData() + 16, uint8_t(255));
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 3; ++x)
            bytes.GetData()[row * 4 + x] = uint8_t(51 + row * 3 + x);
    Raster shorts = Raster::ConstructEmpty(Raster::R16, glm::ivec3(4));
    reinterpret_cast<uint16_t*>(shorts.GetData())[17] = 65535;
    struct Case
    {
        const char* name;
        Raster raster;
        bool known;
        glm::vec2 range;
    };
    const Case cases[] = {
        {"8-bit with padded rows", bytes, true, glm::vec2(51.0f, 62.0f) / 255.0f},
        {"16-bit", shorts, true, glm::vec2(0.0f, 1.0f)},
        {"two channels", Raster::ConstructEmpty(Raster::RG16, glm::ivec3(4)), false, glm::vec2(0.0f)},
        {"float", Raster::ConstructEmpty(Raster::RF, glm::ivec3(4)), false, glm::vec2(0.0f)},
        {"empty", Raster(), false, glm::vec2(0.0f)},
    };
    for (const Case& c : cases)
    {
        glm::vec2 range(-1.0f);
        EXPECT_EQ(OctreeDriver::BrickValueRange(c.raster, range), c.known) << c.name;
        if (c.known)
        {
            EXPECT_FLOAT_EQ(range.x, c.range.x) << c.name;
            EXPECT_FLOAT_EQ(range.y, c.range.y) << c.name;
        }
    }
}

TEST(BrickCeilings, EachCellHoldsTheLargestVoxelAnyNearbySampleReads)
{
    // Random bricks with sides that are not multiples of the cell (8-bit rows carry
    // padding), each compared with the largest voxel of [4 (c - 1) - 1, 4 (c + 1) + 4]
    // on every axis, the voxels that samples within one cell of cell c interpolate from.
    struct Case
    {
        const char* name;
        Raster::DataType type;
        glm::ivec3 size;
        uint32_t seed;
    };
    const Case cases[] = {
        {"16-bit, uneven sides", Raster::R16, glm::ivec3(13, 6, 9), 1u},
        {"8-bit, padded rows", Raster::R8, glm::ivec3(5, 11, 7), 2u},
        {"16-bit, one cell", Raster::R16, glm::ivec3(3, 4, 2), 3u},
        {"16-bit, sparse peaks", Raster::R16, glm::ivec3(17, 17, 17), 4u},
    };
    for (const Case& c : cases)
    {
        Raster brick = Raster::ConstructEmpty(c.type, c.size);
        const size_t voxelBytes = c.type == Raster::R8 ? 1 : 2;
        const size_t rowBytes = (size_t(c.size.x) * voxelBytes + 3) & ~size_t(3);
        std::fill(brick.GetData(), brick.GetData() + brick.GetDataSize(), uint8_t(0xFF));  // padding must not count
        uint32_t state = c.seed;
        const auto value = [&](int x, int y, int z) -> uint32_t {
            const uint8_t* at = brick.GetData() + (size_t(z) * size_t(c.size.y) + size_t(y)) * rowBytes;
            return voxelBytes == 1 ? at[x] : reinterpret_cast<const uint16_t*>(at)[x];
        };
        for (int z = 0; z < c.size.z; ++z)
            for (int y = 0; y < c.size.y; ++y)
                for (int x = 0; x < c.size.x; ++x)
                {
                    state = state * 1664525u + 1013904223u;
                    uint32_t v = (state >> 8) % (voxelBytes == 1 ? 200u : 50000u);
                    if (c.seed == 4u)
                        v = (state >> 8) % 97u == 0 ? v : 10u;
                    uint8_t* at = brick.GetData() + (size_t(z) * size_t(c.size.y) + size_t(y)) * rowBytes;
                    if (voxelBytes == 1)
                        at[x] = uint8_t(v);
                    else
                        reinterpret_cast<uint16_t*>(at)[x] = uint16_t(v);
                }
        const Raster ceilings = OctreeDriver::BrickCeilings(brick);
        const glm::ivec3 cells = (c.size + OctreeDriver::kCeilingCell - 1) / OctreeDriver::kCeilingCell;
        ASSERT_TRUE(ceilings.Valid()) << c.name;
        ASSERT_EQ(ceilings.GetDataType(), c.type) << c.name;
        ASSERT_EQ(ceilings.GetSize(), cells) << c.name;
        const size_t ceilingRow = (size_t(cells.x) * voxelBytes + 3) & ~size_t(3);
        int wrong = 0;
        for (int cz = 0; cz < cells.z; ++cz)
            for (int cy = 0; cy < cells.y; ++cy)
                for (int cx = 0; cx < cells.x; ++cx)
                {
                    const glm::ivec3 cell(cx, cy, cz);
                    const glm::ivec3 low = glm::max(glm::ivec3(0), 4 * (cell - 1) - 1);
                    const glm::ivec3 high = glm::min(c.size - 1, 4 * (cell + 1) + 4);
                    uint32_t expected = 0;
                    for (int z = low.z; z <= high.z; ++z)
                        for (int y = low.y; y <= high.y; ++y)
                            for (int x = low.x; x <= high.x; ++x)
                                expected = std::max(expected, value(x, y, z));
                    const uint8_t* at = ceilings.GetData() + (size_t(cz) * size_t(cells.y) + size_t(cy)) * ceilingRow;
                    const uint32_t found = voxelBytes == 1 ? at[cx] : reinterpret_cast<const uint16_t*>(at)[cx];
                    wrong += found != expected ? 1 : 0;
                }
        EXPECT_EQ(wrong, 0) << c.name;
    }
    EXPECT_FALSE(OctreeDriver::BrickCeilings(Raster::ConstructEmpty(Raster::RG16, glm::ivec3(4))).Valid());
    EXPECT_FALSE(OctreeDriver::BrickCeilings(Raster::ConstructEmpty(Raster::RF, glm::ivec3(4))).Valid());
    EXPECT_FALSE(OctreeDriver::BrickCeilings(Raster()).Valid());
}

TEST_F(VolumeDrawingTest, ShortcutsKeepThePictureWithinOneGreyLevelOfFullQuality)
{
    // Eight bricks: empty, opaque, a ramp, dim, and bright ones, so that rays end
    // early and bricks have nothing to show under some settings.
    m_fake = std::make_shared<FakeOctreeProject>(8, 1, glm::ivec3(8), ProjectIO::UINT16);
    m_fake->SetBlockRaster(Constant(20000, 8));
    m_fake->SetBlock(1, Constant(0, 8));
    m_fake->SetBlock(2, Constant(60000, 8));
    Raster ramp = Constant(0, 8);
    for (int i = 0; i < 512; ++i)
        reinterpret_cast<uint16_t*>(ramp.GetData())[i] = uint16_t((i % 8) * 5000);
    m_fake->SetBlock(3, ramp);
    m_fake->SetBlock(4, Constant(2000, 8));
    m_fake->SetBlock(7, Constant(45000, 8));
    OpenEightBricksFromACorner();
    if (HasFatalFailure())
        return;

    RenderSchemes::Render& render = m_schemes->GetCurrentRender();
    RenderSchemes::Render::Parameter* opacity = render.FindFloatParameter("Opacity");
    RenderSchemes::Render::Vec2Parameter* threshold = render.FindVec2Parameter("Threshold");
    RenderSchemes::Render::Vec2Parameter* window = render.FindVec2Parameter("Window");
    ASSERT_TRUE(opacity != nullptr && threshold != nullptr && window != nullptr);
    const auto draw = [&](bool fullQuality, std::vector<uint8_t>& pixels) {
        m_renderer.SetFullQuality(fullQuality);
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        pixels = DrawWithFixedJitter();
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint primitives = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
        glDeleteQueries(1, &query);
        return primitives;
    };
    struct Case
    {
        const char* name;
        const char* option;
        float opacity;
        glm::vec2 threshold;
        glm::vec2 window;
    };
    // Opacity is the slider's natural logarithm: 4 makes the bright bricks opaque.
    const Case cases[] = {
        {"emission", "EMISSION", 0.0f, {0.0f, 0.98f}, {0.0f, 0.98f}},
        {"opaque emission", "EMISSION", 4.0f, {0.0f, 0.98f}, {0.0f, 0.98f}},
        {"opaque composite", nullptr, 4.0f, {0.0f, 0.98f}, {0.0f, 0.98f}},
        {"maximum", "MAXPROJECTION", 0.0f, {0.0f, 0.98f}, {0.0f, 0.98f}},
        {"thresholded emission", "EMISSION", 2.0f, {0.2f, 0.8f}, {0.0f, 0.98f}},
        {"windowed maximum", "MAXPROJECTION", 0.0f, {0.0f, 0.98f}, {0.35f, 0.98f}},
    };
    for (const Case& c : cases)
    {
        SetOption("EMISSION", false);
        SetOption("MAXPROJECTION", false);
        if (c.option != nullptr)
            SetOption(c.option, true);
        opacity->value = c.opacity;
        threshold->value = SliderFor(*threshold, c.threshold);
        window->value = SliderFor(*window, c.window);
        std::vector<uint8_t> full;
        std::vector<uint8_t> quick;
        const GLuint fullPrimitives = draw(true, full);
        const GLuint quickPrimitives = draw(false, quick);
        ASSERT_EQ(full.size(), quick.size());
        const Difference d = Compare(full, quick, false);
        EXPECT_LE(d.worst, 1) << c.name;
        EXPECT_GT(d.lit, 200) << c.name;
        // At least the empty brick is left out.
        EXPECT_LT(quickPrimitives, fullPrimitives) << c.name;
    }
    m_renderer.SetFullQuality(false);
}

TEST_F(VolumeDrawingTest, MaximumIntensityLeavesOutBricksThatCannotRaiseAPixel)
{
    // Eight bricks of noise, each up to a largest value of its own, so that near
    // bright bricks hide far dim ones and near dim bricks are outshone by far bright
    // ones; a bright core in one brick.
    m_fake = std::make_shared<FakeOctreeProject>(8, 1, glm::ivec3(8), ProjectIO::UINT16);
    m_fake->SetBlockRaster(Constant(30000, 8));
    const uint16_t largest[8] = {60000, 5000, 30000, 45000, 2000, 20000, 65535, 10000};
    for (int node = 1; node <= 8; ++node)
    {
        Raster noise = Constant(0, 8);
        uint16_t* data = reinterpret_cast<uint16_t*>(noise.GetData());
        uint32_t state = 2654435761u * uint32_t(node);
        for (int i = 0; i < 512; ++i)
        {
            state = state * 1664525u + 1013904223u;
            data[i] = uint16_t((state >> 8) % (uint32_t(largest[node - 1]) + 1));
        }
        if (node == 4)
            data[4 * 64 + 4 * 8 + 4] = 65535;
        m_fake->SetBlock(node, noise);
    }
    OpenEightBricksFromACorner();
    if (HasFatalFailure())
        return;

    RenderSchemes::Render& render = m_schemes->GetCurrentRender();
    RenderSchemes::Render::Parameter* opacity = render.FindFloatParameter("Opacity");
    RenderSchemes::Render::Parameter* brightness = render.FindFloatParameter("Brightness");
    RenderSchemes::Render::Parameter* contrast = render.FindFloatParameter("Contrast");
    RenderSchemes::Render::Vec2Parameter* threshold = render.FindVec2Parameter("Threshold");
    RenderSchemes::Render::Vec2Parameter* window = render.FindVec2Parameter("Window");
    ASSERT_TRUE(opacity != nullptr && brightness != nullptr && contrast != nullptr && threshold != nullptr &&
                window != nullptr);
    const auto draw = [&](bool fullQuality) {
        m_renderer.SetFullQuality(fullQuality);
        return DrawWithFixedJitter();
    };
    struct Case
    {
        const char* name;
        const char* option;
        float opacity;
        float brightness;
        float contrast;
        glm::vec2 threshold;
        glm::vec2 window;
    };
    const Case cases[] = {
        {"maximum", nullptr, 0.0f, 0.0f, 1.0f, {0.0f, 0.98f}, {0.0f, 0.98f}},
        {"contrast", nullptr, 0.0f, 0.0f, 2.5f, {0.0f, 0.98f}, {0.0f, 0.98f}},
        {"soft contrast", nullptr, 0.0f, 0.0f, 0.4f, {0.0f, 0.98f}, {0.0f, 0.98f}},
        {"windowed", nullptr, 0.0f, 0.0f, 1.0f, {0.0f, 0.98f}, {0.3f, 0.7f}},
        {"thresholded", nullptr, 0.0f, 0.0f, 1.0f, {0.05f, 0.6f}, {0.0f, 0.98f}},
        {"dim and translucent", nullptr, -1.0f, -0.7f, 1.0f, {0.0f, 0.98f}, {0.0f, 0.98f}},
        {"bright", nullptr, 0.0f, 1.0f, 1.0f, {0.0f, 0.98f}, {0.0f, 0.98f}},
        {"depth colours", "ZMAP", 0.0f, 0.0f, 1.5f, {0.0f, 0.98f}, {0.0f, 0.98f}},
    };
    for (const Case& c : cases)
    {
        SetOption("EMISSION", false);
        SetOption("ZMAP", false);
        SetOption("MAXPROJECTION", true);
        if (c.option != nullptr)
            SetOption(c.option, true);
        opacity->value = c.opacity;
        brightness->value = c.brightness;
        contrast->value = c.contrast;
        threshold->value = SliderFor(*threshold, c.threshold);
        window->value = SliderFor(*window, c.window);
        const std::vector<uint8_t> full = draw(true);
        const std::vector<uint8_t> quick = draw(false);
        ASSERT_EQ(full.size(), quick.size());
        const Difference d = Compare(full, quick, true);
        EXPECT_LE(d.worst, 1) << c.name;
        EXPECT_GT(d.lit, 200) << c.name;
    }
    SetOption("ZMAP", false);
    m_renderer.SetFullQuality(false);
}

TEST_F(VolumeDrawingTest, MaximumIntensityShowsTheBrightestKeptSampleAsShadingEverySampleWould)
{
    // Interpolated noise with a bright core near the eye and a brighter one far from
    // it, at different places across the view. The reference shades every sample:
    // an overlap mask of no id makes the masks have a say, which changes no colour.
    ConfigManager::SetBoolVariable("interpolateVoxels", true);
    Raster raster = Constant(0);
    uint16_t* data = reinterpret_cast<uint16_t*>(raster.GetData());
    uint32_t state = 12345u;
    for (int i = 0; i < 16 * 16 * 16; ++i)
    {
        state = state * 1664525u + 1013904223u;
        data[i] = uint16_t(2000u + (state >> 8) % 38000u);
    }
    for (int z = 2; z < 6; ++z)
        for (int y = 4; y < 8; ++y)
            for (int x = 4; x < 8; ++x)
                data[(z * 16 + y) * 16 + x] = 52000;
    for (int z = 10; z < 14; ++z)
        for (int y = 8; y < 12; ++y)
            for (int x = 8; x < 12; ++x)
                data[(z * 16 + y) * 16 + x] = 62000;
    Open(raster);

    RenderSchemes::Render& render = m_schemes->GetCurrentRender();
    RenderSchemes::Render::Parameter* contrast = render.FindFloatParameter("Contrast");
    RenderSchemes::Render::Vec2Parameter* threshold = render.FindVec2Parameter("Threshold");
    RenderSchemes::Render::Vec2Parameter* window = render.FindVec2Parameter("Window");
    ASSERT_TRUE(contrast != nullptr && threshold != nullptr && window != nullptr);
    const auto draw = [&](bool everySampleShaded) {
        m_renderer.ResetOverlapMask(everySampleShaded);
        return DrawWithFixedJitter();
    };
    const float savedRadius = ConfigManager::GetFloatVariable("headClippingRadius");
    struct Case
    {
        const char* name;
        float contrast;
        glm::vec2 threshold;
        glm::vec2 window;
        float headRadius;   // 0: no head sphere
        bool cutFarHalf;
    };
    // The head sphere of radius 4.5 around the eye at z = 4 swallows the near half of
    // the volume, one of 3.5 all but a slab in front of the middle; the cut plane
    // takes away the far half, so that rays end inside the brick.
    const Case cases[] = {
        {"plain", 1.0f, {0.0f, 0.98f}, {0.0f, 0.98f}, 0.0f, false},
        {"cores thresholded away", 1.0f, {0.1f, 0.7f}, {0.0f, 0.98f}, 0.0f, false},
        {"window saturated", 1.0f, {0.0f, 0.98f}, {0.1f, 0.4f}, 0.0f, false},
        {"steep contrast", 2.5f, {0.0f, 0.98f}, {0.2f, 0.9f}, 0.0f, false},
        {"soft contrast", 0.4f, {0.05f, 0.98f}, {0.0f, 0.98f}, 0.0f, false},
        {"head sphere", 1.0f, {0.0f, 0.98f}, {0.0f, 0.98f}, 4.5f, false},
        {"far half cut", 1.0f, {0.0f, 0.98f}, {0.0f, 0.98f}, 0.0f, true},
        {"head sphere and cut", 1.3f, {0.0f, 0.98f}, {0.0f, 0.7f}, 3.5f, true},
    };
    SetOption("MAXPROJECTION", true);
    for (const Case& c : cases)
    {
        contrast->value = c.contrast;
        threshold->value = SliderFor(*threshold, c.threshold);
        window->value = SliderFor(*window, c.window);
        m_driver.SetUseHeadClipping(c.headRadius > 0.0f);
        ConfigManager::SetFloatVariable("headClippingRadius", c.headRadius);
        m_driver.SetCutPlaneObject(c.cutFarHalf ? glm::vec4(0.0f, 0.0f, 1.0f, 0.0f) : glm::vec4(0.0f));
        const std::vector<uint8_t> reference = draw(true);
        const std::vector<uint8_t> quick = draw(false);
        ASSERT_EQ(reference.size(), quick.size());
        const Difference d = Compare(reference, quick, false);
        EXPECT_LE(d.worst, 1) << c.name;
        EXPECT_GT(d.lit, 200) << c.name;
    }
    m_driver.SetUseHeadClipping(false);
    ConfigManager::SetFloatVariable("headClippingRadius", savedRadius);
    m_renderer.ResetOverlapMask(false);
}

TEST_F(VolumeDrawingTest, DrawListIsNearestFirstAndStopsAtSevenUnits)
{
    ConfigManager::SetIntVariable("maxLevel", 0);
    m_fake = std::make_shared<FakeOctreeProject>(8, 1, glm::ivec3(8), ProjectIO::UINT16);
    m_fake->SetBlockRaster(Constant(30000, 8));
    m_placement = std::make_unique<FakePlacement>(OctreeBox{glm::vec3(-1.0f), glm::vec3(1.0f)});
    ASSERT_TRUE(m_driver.Init(ProjectIO::Project(m_fake), m_placement.get(), m_schemes.get(), &m_renderer, &m_host,
                              false));
    m_host.head = glm::vec3(3.0f, 2.0f, 4.0f);
    ZvTest::SetEyeLookingAtOrigin(m_driver, m_host.head);
    for (int i = 0; i < 4; ++i)
        m_driver.Update();
    ASSERT_TRUE(m_driver.IsNodeLoaded(1));
    DrawInto();
    const std::vector<DrawListEntry> list = m_driver.GetDrawList();
    ASSERT_EQ(list.size(), 8u);
    float last = -1.0f;
    for (const DrawListEntry& e : list)
    {
        const float d = glm::length((e.boxMin + e.boxMax) * 0.5f - m_driver.GetEyeInVolume());
        EXPECT_GE(d, last);
        last = d;
    }
    EXPECT_EQ(list.front().node, 8);  // the child in the (+x, +y, +z) corner

    // Distance from the head in world units: 7.0 is already too far.
    m_driver.SetFakeHeadPosition(glm::vec3(0.0f));
    const glm::vec3 head = m_driver.GetHeadInVolume();
    const DrawListEntry atSeven{head + glm::vec3(7.0f, -0.5f, -0.5f), head + glm::vec3(8.0f, 0.5f, 0.5f), 1};
    EXPECT_FLOAT_EQ(m_driver.GetNodeDistance(atSeven), 7.0f);
    EXPECT_FALSE(m_driver.GetNodeDistance(atSeven) < OctreeDriver::kMaxDrawDistance);
    const DrawListEntry around{head - glm::vec3(1.0f), head + glm::vec3(1.0f), 1};
    EXPECT_FLOAT_EQ(m_driver.GetNodeDistance(around), -1.0f);
}

TEST_F(VolumeDrawingTest, VolumePassRestoresFramebufferViewportAndDepthState)
{
    Open(Constant(30000));
    FBO other;
    ASSERT_EQ(other.Init(40, 30, true, false, true, false), 0);
    other.Bind();
    glViewport(3, 4, 20, 10);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_GREATER);
    m_renderer.BeginVolumePass(m_camera, false, 0, 0);
    EXPECT_EQ(m_renderer.GetTargetSize(), glm::ivec2(20, 10));
    m_renderer.EndVolumePass();
    GLint framebuffer = 0;
    GLint viewport[4] = {};
    GLboolean mask = GL_FALSE;
    GLint func = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(GLuint(framebuffer), other.GetID());
    EXPECT_EQ(viewport[0], 3);
    EXPECT_EQ(viewport[1], 4);
    EXPECT_EQ(viewport[2], 20);
    EXPECT_EQ(viewport[3], 10);
    EXPECT_EQ(mask, GL_TRUE);
    EXPECT_EQ(func, GL_GREATER);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    // A requested size replaces the viewport's whole.
    m_renderer.BeginVolumePass(m_camera, false, 16, 0);
    EXPECT_EQ(m_renderer.GetTargetSize(), glm::ivec2(16, 0 + 1));
    m_renderer.EndVolumePass();
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

TEST_F(VolumeDrawingTest, BlendModeTable)
{
    struct Row
    {
        int mode;
        bool blend;
        GLint equation, source, destination;
    };
    const Row rows[] = {
        {1, true, GL_MAX, GL_ONE, GL_ONE},
        {2, true, GL_FUNC_ADD, GL_ONE, GL_ONE},
        {3, true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {4, true, GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {0, false, GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},  // factors stay from mode 4
        {7, false, GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},  // unknown: nothing changes
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mode);
        DenseVoxelRenderer::ApplyBlendMode(row.mode);
        GLint equation = 0, source = 0, destination = 0;
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
        glGetIntegerv(GL_BLEND_SRC_RGB, &source);
        glGetIntegerv(GL_BLEND_DST_RGB, &destination);
        EXPECT_EQ(bool(glIsEnabled(GL_BLEND)), row.blend);
        EXPECT_EQ(equation, row.equation);
        EXPECT_EQ(source, row.source);
        EXPECT_EQ(destination, row.destination);
    }
    glBlendFunc(GL_ONE, GL_ZERO);
}

// The peers hear of the shader variant exactly when setting or clearing planes
// switches the render's cut-plane option and the caller asks for it.
TEST_F(VolumeDrawingTest, CutPlaneOptionChangesReachThePeers)
{
    Open(Constant(30000));
    RenderSchemes::Render& render = m_schemes->GetCurrentRender();
    const glm::vec4 plane(1, 0, 0, 0);
    const struct
    {
        bool set;
        bool optionBefore;
        bool notify;
        bool sends;
    } cases[] = {
        {true, false, true, true},   {true, false, false, false}, {true, true, true, false},
        {true, true, false, false},  {false, true, true, true},   {false, true, false, false},
        {false, false, true, false}, {false, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.set ? "set" : "reset") + (c.optionBefore ? ", option on" : ", option off") +
                     (c.notify ? ", notify" : ", quiet"));
        render.EnableOption("CUT_PLANE", c.optionBefore, false);
        m_host.sharedVariants.clear();
        if (c.set)
            m_driver.SetCutPlaneObject(plane, c.notify);
        else
            m_driver.ResetCutplane(c.notify);
        const bool optionAfter = c.set ? true : (c.optionBefore && !c.notify);
        EXPECT_EQ(render.IsOptionEnabled("CUT_PLANE"), optionAfter);
        if (c.sends)
            EXPECT_EQ(m_host.sharedVariants, std::vector<int>{render.GetActiveVariant()});
        else
            EXPECT_TRUE(m_host.sharedVariants.empty());
    }

    // A driver without a host switches the option and tells no one.
    OctreeDriver hostless;
    ASSERT_TRUE(hostless.Init(ProjectIO::Project(m_fake), m_placement.get(), m_schemes.get(), &m_renderer, nullptr,
                              false));
    render.EnableOption("CUT_PLANE", false, false);
    hostless.SetCutPlaneObject(plane, true);
    hostless.ResetCutplane(true);
    EXPECT_FALSE(render.IsOptionEnabled("CUT_PLANE"));
    EXPECT_TRUE(m_host.sharedVariants.empty());
}

TEST_F(VolumeDrawingTest, CutPlaneListEditing)
{
    Open(Constant(30000));
    const glm::vec4 a(1, 0, 0, 0), b(0, 1, 0, 0), c(0, 0, 1, 0);
    for (const glm::vec4& p : {a, b, c})
    {
        m_driver.SetCutPlaneObject(p);
        m_driver.NextCutplane();
    }
    EXPECT_EQ(m_driver.GetCutPlaneCount(), 3);
    m_driver.RemoveCutplane(1);
    auto list = m_driver.GetCutPlaneList();
    EXPECT_EQ(m_driver.GetCutPlaneCount(), 2);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], c);
    EXPECT_EQ(list[2], glm::vec4(0.0f));
    EXPECT_EQ(m_driver.GetCutplaneIndex(), 2);

    // Out of range indices change nothing.
    for (int index : {-1, 2, 10})
        m_driver.RemoveCutplane(index);
    m_driver.SelectCutplaneIndex(10);
    m_driver.SelectCutplaneIndex(-1);
    EXPECT_EQ(m_driver.GetCutPlaneCount(), 2);
    EXPECT_EQ(m_driver.GetCutplaneIndex(), 2);

    // Setting entry 4 makes entries 2 and 3 zero planes in use.
    m_driver.SelectCutplaneIndex(4);
    m_driver.SetCutPlaneObject(b);
    EXPECT_EQ(m_driver.GetCutPlaneCount(), 5);

    m_driver.SelectCutplaneIndex(9);
    m_driver.NextCutplane();
    EXPECT_EQ(m_driver.GetCutplaneIndex(), 0);
    m_driver.PreviousCutplane();
    EXPECT_EQ(m_driver.GetCutplaneIndex(), 0);

    m_driver.ResetCutplane(false);
    EXPECT_EQ(m_driver.GetCutPlaneCount(), 0);
    EXPECT_TRUE(m_schemes->GetCurrentRender().IsOptionEnabled("CUT_PLANE"));
    m_driver.SetCutPlaneObject(a);
    m_driver.ResetCutplane(true);
    EXPECT_FALSE(m_schemes->GetCurrentRender().IsOptionEnabled("CUT_PLANE"));
    EXPECT_EQ(m_renderer.GetClipPlaneCount(), 0);
}

TEST_F(VolumeDrawingTest, RendererClipPlaneCount)
{
    DenseVoxelRenderer r;
    r.SetClipPlane(0, glm::vec4(1, 0, 0, 0));
    r.SetClipPlane(3, glm::vec4(1, 0, 0, 0));
    EXPECT_EQ(r.GetClipPlaneCount(), 4);
    r.SetClipPlane(0, glm::vec4(0.0f));
    EXPECT_EQ(r.GetClipPlaneCount(), 3);
    r.SetClipPlane(10, glm::vec4(1.0f));
    EXPECT_EQ(r.GetClipPlaneCount(), 3);
    r.ResetClipPlanes();
    EXPECT_EQ(r.GetClipPlaneCount(), 0);
    EXPECT_EQ(r.GetClipPlanes()[3], glm::vec4(1, 0, 0, 0));
}
} // namespace
