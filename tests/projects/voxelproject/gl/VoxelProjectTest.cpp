#include "projects/voxelproject/VoxelProject.h"

#include "capture/CaptureManager.h"
#include "capture/CaptureReciever.h"
#include "capture/CaptureRenderer.h"
#include "configsettings/ConfigManager.h"
#include "datalibraries/VolumeLibrary.h"
#include "foundation/countingpointmanager/CountProofreader.h"
#include "foundation/countingpointmanager/CountingHost.h"
#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/meshset/MeshSet.h"
#include "foundation/multivariatedata/Visualization.h"
#include "foundation/roimanager/IRegionBox.h"
#include "foundation/roimanager/ROIManager.h"
#include "foundation/voxels/octree/DenseVoxelRenderer.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "foundation/measuringtoolmanager/MeasurementRecords.h"
#include "misc/Base64.h"
#include "online/Service.h"
#include "projectfileio/metadata/ColorPoint.h"
#include "statesync/StateRecords.h"
#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "platform/videomemory/VideoMemoryQuery.h"
#include "projectfileio/BlockTree.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "projects/DVIDGrabber.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "interactiveobject/ObjectScene.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "projects/CutPlaneManager.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/Crosshair.h"
#include "projects/voxelproject/RayCasterSlot.h"
#include "foundation/raycaster/RayCaster.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"
#include "support/gl/DesktopEye.h"
#include "support/gl/GLTest.h"
#include "support/gl/VolumeDrawingSetup.h"
#include "support/http/LoopbackHttpServer.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/Texture.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "tqframework/tqvr/NullVR.h"

#include <boost/filesystem/operations.hpp>
#include <epoxy/gl.h>
#include <png.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace
{
constexpr int kEdge = 16;

struct SharingRecorder : IProjectSharing
{
    void UpdateColorMatrix(bool, const glm::ivec4& ids) override { colorMatrices.push_back(ids); }
    void UpdateShaderRenderID(bool, int render) override { renders.push_back(render); }
    void UpdateShaderUniforms(bool, const std::string& settings) override { uniforms.push_back(settings); }
    void UpdateShaderVariant(bool attached, int variant) override { variants.push_back({attached, variant}); }
    void UpdatePaletteHash(bool, const std::string& name) override { palettes.push_back(name); }
    void UpdateRasterPalette(const Raster& palette) override { rasters.push_back(palette.Valid()); }
    void UpdateTransferFunction(const std::vector<std::pair<float, glm::vec3>>& colors,
                                const std::vector<std::pair<float, float>>&) override
    {
        transferColors = colors.size();
    }
    void UpdateSurfaceTagOpacities(const std::map<std::string, float>& opacities) override
    {
        tagOpacities.push_back(opacities);
    }
    void UpdateSurfaceGlobalOpacity(float opacity) override { globalOpacities.push_back(opacity); }
    void UpdateMeshSetTransform(bool attached, const glm::mat4& transform) override
    {
        meshSetTransforms.push_back({attached, transform});
    }
    std::vector<std::map<std::string, float>> tagOpacities;
    std::vector<float> globalOpacities;
    std::vector<std::pair<bool, glm::mat4>> meshSetTransforms;
    std::vector<glm::ivec4> colorMatrices;
    std::vector<int> renders;
    std::vector<std::pair<bool, int>> variants;
    std::vector<std::string> uniforms;
    std::vector<std::string> palettes;
    std::vector<bool> rasters;
    size_t transferColors = 0;
};

struct Host : IProjectHost
{
    IProjectSharing* GetSharing() override { return &sharing; }
    glm::vec3 GetHeadPosition() const override { return glm::vec3(0.0f, 0.0f, 4.0f); }
    SharingRecorder sharing;
};

// Converted projects of 16^3 voxels (one block) in a fresh folder, with the
// working databases kept inside it.
class VoxelProjectTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        m_setup.SetUp(ZV_ASSETS_DIR, ZV_GENERATED_ASSETS_DIR, m_dir.Path());
    }

    void TearDown() override
    {
        m_setup.Restore();
        GLTest::TearDown();
    }

    // A finished project of constant voxels, closed again; above height 0 it has that many
    // levels under its root.
    boost::filesystem::path WriteProject(const std::string& name, int channels, glm::vec3 voxelSize = glm::vec3(1.0f),
                                         int height = 0)
    {
        ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), name);
        project.Init(ProjectIO::UINT8, ProjectIO::Channels(channels), glm::ivec3(kEdge), 1, height);
        Raster block = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT8, channels), glm::ivec3(kEdge));
        std::fill(block.GetData(), block.GetData() + block.GetDataSize(), uint8_t(200));
        const uint64_t bytes = block.GetDataSize() * 2 + 1024; // room for the compressed copy
        const int nodes = static_cast<int>(ProjectIO::BlockTree::NodesUpToLevel(8, height));
        for (int path = 0; path < nodes; ++path)
        {
            MemoryReservation reservation = project.GetReserver().Reserve(bytes);
            EXPECT_TRUE(project.AddBlock(block, 0, path, reservation, false));
        }
        project.FinilizeConversion();
        project.SetVoxelSize(voxelSize);
        project.Close();
        return m_dir / name;
    }

    std::unique_ptr<VoxelProject> Open(const boost::filesystem::path& path, IProjectHost* host = nullptr)
    {
        auto project = std::make_unique<VoxelProject>(host ? host : &m_host, false);
        project->Init();
        EXPECT_TRUE(project->OpenProjectFile(path.string().c_str(), false, true));
        return project;
    }

    ZvTest::TempDir m_dir;
    Host m_host;
    ZvTest::VolumeDrawingSetup m_setup;
};

// A host whose machine-wide project list lives in the test's folder.
struct LibraryHost : Host
{
    VolumeLibrary* GetVolumeLibrary() override { return &library; }
    VolumeLibrary library;
};

TEST_F(VoxelProjectTest, OpeningBringsTheLibraryEntryUpToDateAndLeavesUnlistedProjectsOut)
{
    const ZvTest::ScopedEnvironmentVariable state("XDG_STATE_HOME", (m_dir / "state").string());
    boost::filesystem::create_directories(m_dir / "state" / "Zovista");
    {
        const auto listed = WriteProject("listed", 1);
        const auto unlisted = WriteProject("unlisted", 1);
        LibraryHost host;
        VolumeLibrary::LibraryEntry entry;
        entry.name = "listed";
        entry.path = listed.string();
        entry.creationDate = "stale";
        entry.dataType = "stale";
        host.library.PutEntry(entry, "", true);

        auto project = Open(listed, &host);
        const VolumeLibrary::LibraryEntry updated = host.library.GetEntry("listed");
        EXPECT_EQ(updated.dataType, "8-Bit");
        EXPECT_EQ(updated.creationDate, project->GetProjectFile().GetProjectCreationTime());
        EXPECT_EQ(updated.path, listed.string());

        auto other = Open(unlisted, &host);
        EXPECT_FALSE(host.library.HasEntry("unlisted"));
        EXPECT_EQ(host.library.GetLibraryEntries().size(), 1u);
    }
}

TEST_F(VoxelProjectTest, AnOpenedProjectKeepsItsMasksInAFileBesideItsBlockFile)
{
    const auto path = WriteProject("masked", 1);
    const boost::filesystem::path maskFile = path / "masked.zvk";
    EXPECT_FALSE(boost::filesystem::exists(maskFile));
    // One node: the headers, then a table of one entry.
    const uintmax_t length = 36 + 24 + 8;
    {
        auto project = Open(path);
        ASSERT_TRUE(boost::filesystem::exists(maskFile));
        EXPECT_EQ(boost::filesystem::file_size(maskFile), length);
        EXPECT_EQ(boost::filesystem::file_size(path / "masked.mib"), 16 + 24 + 8u);
    }
    // Opened again, the file is kept as it is.
    auto project = Open(path);
    EXPECT_EQ(boost::filesystem::file_size(maskFile), length);
}

TEST_F(VoxelProjectTest, OpeningReadsTheProjectWideCitation)
{
    const auto path = WriteProject("cited", 1);
    {
        ProjectIO::Project project = ProjectIO::OpenProject(path);
        project.GetDBAccessor().WriteString("citation", "Doe et al.\r\nNature 2026");
        project.Close();
    }
    EXPECT_EQ(Open(path)->GetCitation(), "Doe et al.\r\nNature 2026");
    EXPECT_EQ(Open(WriteProject("uncited", 1))->GetCitation(), "");
}

TEST_F(VoxelProjectTest, ChannelCountChoosesColoursAndTheRgbOption)
{
    struct Case
    {
        int channels;
        glm::vec3 first;
        bool rgb;
    };
    for (const Case& c : {Case{1, {1, 1, 1}, false}, Case{2, {1, 0, 0}, true}})
    {
        auto project = Open(WriteProject("channels" + std::to_string(c.channels), c.channels));
        EXPECT_EQ(project->GetChannelCount(), c.channels);
        EXPECT_EQ(project->GetColorForChannel(0), c.first);
        EXPECT_EQ(project->GetColorForChannel(1), glm::vec3(0, 1, 0));
        for (int r : {0, 1, 3})
            EXPECT_EQ(project->GetRenderSchemes()->GetRender(r).IsOptionEnabled("COLORRGB"), c.rgb) << r;
        // The renderer sees only switched-on channels.
        const glm::mat4 effective = project->GetDVR().lock()->GetColorMatrix();
        EXPECT_EQ(effective[0], glm::vec4(c.first, 1.0f));
        EXPECT_EQ(effective[1], c.channels > 1 ? glm::vec4(0, 1, 0, 1) : glm::vec4(0.0f));
        EXPECT_EQ(project->GetProjectUnit(), project->GetProjectFile().GetVoxelUnit());
    }
}

// Publishing the whole view gives the session the render state as well: the
// render's index, its settings as compact JSON, the palette's name and pixels, and
// the transfer function.
TEST_F(VoxelProjectTest, SharingTheViewPublishesTheRenderState)
{
    auto project = Open(WriteProject("shared", 2));
    m_host.sharing = SharingRecorder();
    project->ShareProjectSettings();
    ASSERT_EQ(m_host.sharing.renders.size(), 1u);
    EXPECT_EQ(m_host.sharing.renders[0], project->GetRenderSchemes()->GetCurrentRenderID());
    ASSERT_EQ(m_host.sharing.uniforms.size(), 1u);
    EXPECT_EQ(m_host.sharing.uniforms[0].front(), '{');
    EXPECT_EQ(m_host.sharing.uniforms[0].find('\n'), std::string::npos) << "compact JSON";
    ASSERT_EQ(m_host.sharing.palettes.size(), 1u);
    EXPECT_EQ(m_host.sharing.palettes[0], project->GetRenderSchemes()->GetCurrentPaletteID());
    EXPECT_EQ(m_host.sharing.rasters.size(), 1u) << "the main project sends its palette's pixels";
    EXPECT_EQ(m_host.sharing.transferColors,
              project->GetRenderSchemes()->GetTransferFunction()->GetColorPoints().size());
}

// The surfaces' opacities and the mesh set's placement go out with the view.
TEST_F(VoxelProjectTest, SharingTheViewPublishesTheSurfaces)
{
    auto project = Open(WriteProject("surfaces", 1));
    project->GetMeshManager()->SetTagOpacity("vessels", 0.25f, false);
    project->GetMeshManager()->SetGlobalOpacity(0.5f);
    ASSERT_NE(project->GetMeshSet(), nullptr);
    const glm::mat4 placement = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.0f, 0.0f));
    project->GetMeshSet()->SetTransform(placement);
    project->GetROIManager()->SetPerformRoi(false);
    m_host.sharing = SharingRecorder();
    project->ShareProjectSettings();

    EXPECT_TRUE(project->GetROIManager()->GetPerformRoi()) << "the region goes out with its next update";
    ASSERT_EQ(m_host.sharing.tagOpacities.size(), 1u);
    EXPECT_EQ(m_host.sharing.tagOpacities[0].at("vessels"), 0.25f);
    EXPECT_EQ(m_host.sharing.globalOpacities, std::vector<float>{0.5f});
    ASSERT_EQ(m_host.sharing.meshSetTransforms.size(), 1u);
    EXPECT_FALSE(m_host.sharing.meshSetTransforms[0].first);
    EXPECT_EQ(m_host.sharing.meshSetTransforms[0].second, project->GetMeshSet()->GetTransform());
}

TEST_F(VoxelProjectTest, ChannelSwitchesAndColourIds)
{
    auto project = Open(WriteProject("switches", 3));
    project->ToggleColorChannelSwitch(2);
    EXPECT_EQ(project->GetDVR().lock()->GetColorMatrix()[2], glm::vec4(0.0f));
    EXPECT_EQ(project->GetColorIdForChannel(2), ChannelColors::Blue);
    project->ToggleColorChannelSwitch(7); // no such channel: only re-sends
    EXPECT_FALSE(project->GetChannelSwitch(2));

    project->SetColorIdForChannel(1, ChannelColors::Orange);
    ASSERT_FALSE(m_host.sharing.colorMatrices.empty());
    EXPECT_EQ(m_host.sharing.colorMatrices.back(), glm::ivec4(0, 1, 5, 6));

    // Received ids: the empty value and ids outside the table change nothing.
    project->ReceiveSharedColorIds(glm::ivec4(-1));
    project->ReceiveSharedColorIds(glm::ivec4(12, 4, -3, 6));
    EXPECT_EQ(project->GetColorIdForChannel(0), ChannelColors::Red);
    EXPECT_EQ(project->GetColorIdForChannel(1), ChannelColors::LightBlue);
    EXPECT_EQ(project->GetColorIdForChannel(2), ChannelColors::Blue);
}

TEST_F(VoxelProjectTest, ColourBlindModeOverridesStoredColours)
{
    ConfigManager::SetBoolVariable("useColorBlindMode", true);
    auto project = Open(WriteProject("blind", 3));
    EXPECT_EQ(project->GetColorIdForChannel(0), ChannelColors::Violet);
    EXPECT_EQ(project->GetColorIdForChannel(1), ChannelColors::Yellow);
    EXPECT_EQ(project->GetColorIdForChannel(2), ChannelColors::LightBlue);
    ConfigManager::SetBoolVariable("useColorBlindMode", false);
}

TEST_F(VoxelProjectTest, SavingTellsWhetherTheSettingsWereWritten)
{
    auto project = Open(WriteProject("saved", 2));
    EXPECT_TRUE(project->SaveSettings());
    // A project whose file is not open keeps nothing, and says so.
    VoxelProject unopened(&m_host, false);
    unopened.Init();
    EXPECT_FALSE(unopened.SaveSettings());
}

TEST_F(VoxelProjectTest, PresetKeysRoundTrip)
{
    const auto path = WriteProject("preset", 2);
    {
        auto project = Open(path);
        project->SetShaderPreset(2);
        project->SetColorIdForChannel(0, ChannelColors::Orange);
        project->SetFrameHzIndex(3, false);
        project->SaveShaderSettings();
        ProjectIO::DBAccessor db = project->GetProjectFile().GetDBAccessor();
        const std::string prefix = db.GetExperiment() + "::";
        EXPECT_EQ(db.ReadRawInt(prefix + "aybackHz", -1), 3);
        EXPECT_EQ(db.ReadIntVector(prefix + "lorSwitch::", {}), (std::vector<int>{1, 3, 5, 6}));
    }
    auto reopened = Open(path);
    EXPECT_EQ(reopened->GetColorIdForChannel(0), ChannelColors::Red); // preset 0 has nothing stored
    EXPECT_TRUE(reopened->HasShaderPreset(2));
    reopened->SetShaderPreset(2);
    EXPECT_EQ(reopened->GetColorIdForChannel(0), ChannelColors::Orange);
    EXPECT_EQ(reopened->GetPlayback().GetFrameHzIndex(), 3);
}

TEST_F(VoxelProjectTest, LegacyColourMatrixMigrates)
{
    const auto path = WriteProject("legacy", 1);
    {
        ProjectIO::Project project = ProjectIO::OpenProject(path);
        ProjectIO::DBAccessor db = project.GetDBAccessor();
        db.WriteIntVector(db.GetExperiment() + "::colorMatrix", {3, 0, 0, 0});
        db.WriteRawInt(db.GetExperiment() + "::playbackHz", 42); // outside the rate table
    }
    auto project = Open(path);
    ProjectIO::DBAccessor db = project->GetProjectFile().GetDBAccessor();
    const std::string prefix = db.GetExperiment() + "::";
    EXPECT_EQ(db.ReadIntVector(prefix + "colorSwitch::0", {}), (std::vector<int>{7, 0, 0, 0}));
    std::string bytes;
    EXPECT_FALSE(db.Get(prefix + "colorMatrix", &bytes));
    EXPECT_EQ(project->GetPlayback().GetFrameHzIndex(), TimePointPlayback::kDefaultRateIndex);
}

TEST_F(VoxelProjectTest, AnUnopenableContainerLeavesTheProjectEmpty)
{
    VoxelProject project(&m_host, false);
    project.Init();
    EXPECT_FALSE(project.OpenProjectFile((m_dir / "missing").string().c_str(), false, true));
    EXPECT_FALSE(project.IsOpen());
    EXPECT_EQ(project.GetChannelCount(), 0);
    project.Update(0.1f);
    project.LoadNextFrame();
}

TEST_F(VoxelProjectTest, ForceIsotropicityCorrectsTheAspect)
{
    struct Case
    {
        glm::vec3 voxelSize;
        glm::vec3 expected;
    };
    ConfigManager::SetBoolVariable("forceIsotropicity", true);
    int index = 0;
    for (const Case& c : {Case{{1, 1, 4}, {1.2060454f, 1.2060454f, 0.30151135f}}, Case{{2, 2, 2}, {1, 1, 1}},
                          Case{{1, 0, 4}, {1, 1, 1}}})
    {
        auto project = Open(WriteProject("aspect" + std::to_string(index++), 1, c.voxelSize));
        project->Update(0.01f);
        const glm::vec3 d = project->GetTransformation()->GetDimensions();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(d[i], c.expected[i], 1e-4f) << c.voxelSize.y;
    }
    ConfigManager::SetBoolVariable("forceIsotropicity", false);
}

TEST_F(VoxelProjectTest, AnOpenedProjectDrawsThroughTheDesktopDevice)
{
    auto project = Open(WriteProject("pixels", 1));
    // Fill a 2 x 2 x 2 box at the origin, seen from four units away.
    project->GetTransformation()->SetTranslation(glm::vec3(0.0f));
    project->GetTransformation()->SetScale(1.0f / 8.0f);

    ZvTest::DesktopEye eye;
    eye.Aim(*project);
    ASSERT_TRUE(ZvTest::StreamFirstFrame(*project));
    eye.Draw(*project);
    const uint32_t centre = ReadPixel(32, 32);
    EXPECT_GT(int(centre & 0xFF), 20);
    EXPECT_EQ(ReadPixel(2, 2) & 0xFFFFFF, 0u);
}
} // namespace

namespace
{
TEST_F(VoxelProjectTest, SlabReplacesThePlanesUntilTheNextCutPlane)
{
    auto project = Open(WriteProject("slab", 1));
    project->SetCutPlaneObject({1, 0, 0, 0}, false);
    ASSERT_EQ(project->GetPlaneCount(), 1);
    project->SetSlab({0, 0, 1, 0.1f}, {0, 0, -1, 0.1f}, true);
    EXPECT_EQ(project->GetPlaneCount(), 2);
    EXPECT_TRUE(project->GetIsSlabActive());
    EXPECT_EQ(project->GetPlaneList()[0], glm::vec4(0, 0, 1, 0.1f));
    project->SetCutPlaneObject({0, 1, 0, 0}, false);
    EXPECT_EQ(project->GetPlaneCount(), 1);
    EXPECT_FALSE(project->GetIsSlabActive());

    // Saved planes come back on opening, the selection on the last of them.
    project->SetCutPlaneObject({0, 1, 0, 0.5f}, false);
    project->SaveCutPlanes();
    const auto path = project->GetPathToProjectFile();
    project.reset();
    auto reopened = Open(path);
    EXPECT_EQ(reopened->GetPlaneCount(), 1);
}
} // namespace

namespace
{
// The peers switch to the cut-plane shader variant once, when a shared set turns
// the option on, and back when the planes are cleared; quiet sets, a slab set
// from no planes and planes restored without sharing tell them nothing.
TEST_F(VoxelProjectTest, CutPlanesTellThePeersTheShaderVariantOnce)
{
    auto project = Open(WriteProject("variant", 1));
    RenderSchemes::Render& render = project->GetRenderSchemes()->GetCurrentRender();
    ASSERT_FALSE(render.IsOptionEnabled("CUT_PLANE"));
    // The first frame announces the region box with the variant as it stands.
    project->Update(0.0f);
    m_host.sharing = SharingRecorder();

    project->SetCutPlaneObject({1, 0, 0, 0}, true);
    project->SetCutPlaneObject({0, 1, 0, 0}, true);
    project->Update(0.0f);
    ASSERT_TRUE(render.IsOptionEnabled("CUT_PLANE"));
    EXPECT_EQ(m_host.sharing.variants, (std::vector<std::pair<bool, int>>{{false, render.GetActiveVariant()}}));

    project->ResetCutPlaneObject();
    project->Update(0.0f);
    EXPECT_FALSE(render.IsOptionEnabled("CUT_PLANE"));
    ASSERT_EQ(m_host.sharing.variants.size(), 2u);
    EXPECT_EQ(m_host.sharing.variants[1], std::make_pair(false, render.GetActiveVariant()));

    m_host.sharing = SharingRecorder();
    project->SetSlab({0, 0, 1, 0.1f}, {0, 0, -1, 0.1f}, true);
    project->Update(0.0f);
    EXPECT_TRUE(render.IsOptionEnabled("CUT_PLANE"));
    EXPECT_TRUE(m_host.sharing.variants.empty());

    // Saved planes come back without a word when the opening does not share.
    project->SetCutPlaneObject({0, 1, 0, 0.5f}, false);
    project->SaveCutPlanes();
    const auto path = project->GetPathToProjectFile();
    project.reset();
    m_host.sharing = SharingRecorder();
    auto quiet = std::make_unique<VoxelProject>(&m_host, false);
    quiet->Init();
    ASSERT_TRUE(quiet->OpenProjectFile(path.string().c_str(), false, false));
    EXPECT_EQ(quiet->GetPlaneCount(), 1);
    EXPECT_TRUE(m_host.sharing.variants.empty());
}

TEST_F(VoxelProjectTest, ReceivedCutPlanesReplaceTheListAndKeepTheSelection)
{
    auto project = Open(WriteProject("sharedplanes", 1));
    std::vector<glm::vec4> planes(10, glm::vec4(0.0f));
    planes[0] = {1, 0, 0, 0};
    planes[3] = {0, 1, 0, 0};
    project->ReceiveSharedCutPlanes(planes);
    EXPECT_EQ(project->GetPlaneCount(), 2);
    EXPECT_EQ(project->GetOctree().GetCutplaneIndex(), 0);
    // An empty list clears everything and does not spin.
    project->ReceiveSharedCutPlanes({});
    EXPECT_EQ(project->GetPlaneCount(), 0);
}
} // namespace

TEST_F(VoxelProjectTest, AProjectFromADVIDServerShowsItsSlices)
{
    // The server keeps one 4 x 2 plane at z = 5 and z = 6 of its node "n1", data "grey".
    ZvTest::LoopbackHttpServer server;
    const std::string plane5 = "\x01\x02\x03\x04\x05\x06\x07\x08", plane6 = "\x11\x12\x13\x14\x15\x16\x17\x18";
    for (const auto& [z, plane] : {std::pair{5, plane5}, std::pair{6, plane6}})
        server.Handle("/api/node/n1/grey/raw/0_1_2/4_2_1/0_0_" + std::to_string(z), [plane](const ZvTest::HttpExchange&) {
            ZvTest::HttpReply reply;
            reply.body = plane;
            reply.contentType = "application/octet-stream";
            return reply;
        });
    WebUtils::Service::GetInstance().Init(2);
    struct ServiceStop
    {
        ~ServiceStop() { WebUtils::Service::GetInstance().Shutdown(); }
    } stop;

    const auto plain = WriteProject("plain", 1);
    const auto remote = WriteProject("remote", 1);
    {
        ProjectIO::Project project = ProjectIO::OpenProject(remote);
        ASSERT_TRUE(project.SetDVIDFields("default", server.Url(""), "n1", "grey"));
        project.Close();
    }
    ASSERT_NE(Open(plain)->GetDVIDGrabber(), nullptr);
    EXPECT_FALSE(Open(plain)->GetDVIDGrabber()->HasSource());

    auto project = Open(remote);
    DVIDGrabber* grabber = project->GetDVIDGrabber();
    ASSERT_TRUE(grabber && grabber->HasSource());
    DVIDSliceParams slice;
    slice.centre = glm::vec3(2.0f, 1.0f, 5.0f);
    slice.step = glm::vec3(0.0f, 0.0f, 1.0f);
    slice.width = 4;
    slice.height = 2;
    slice.firstAxis = glm::vec3(1.0f, 0.0f, 0.0f);
    slice.secondAxis = glm::vec3(0.0f, 1.0f, 0.0f);

    const auto shown = [&](float z, const std::string& plane) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (grabber->GetCurrentSlice().centre.z != z && std::chrono::steady_clock::now() < deadline)
        {
            project->Update(0.016f);
            TaskManager::GetInstance().RunMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::string read(plane.size(), '\0');
        glBindTexture(GL_TEXTURE_2D, grabber->GetTexture()->GetName());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, read.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
        return grabber->GetCurrentSlice().centre.z == z && read == plane;
    };
    grabber->RequestSlice(slice);
    EXPECT_TRUE(shown(5.0f, plane5));
    grabber->StepSlice(1);
    EXPECT_TRUE(shown(6.0f, plane6));
}

TEST_F(VoxelProjectTest, TheCrosshairDrawsThreeRoomSizedSegmentsIntoTheApplicationGeometry)
{
    struct GeometryHost : Host
    {
        GeometryRenderer* GetGeometryRenderer() override { return &geometry; }
        GeometryRenderer geometry{0};
    } host;
    auto project = Open(WriteProject("marked", 1, glm::vec3(0.5f, 1.0f, 2.0f)), &host);
    std::shared_ptr<Crosshair> crosshair = project->GetCrosshair();
    ASSERT_NE(crosshair, nullptr);
    EXPECT_FALSE(crosshair->GetVisible());
    EXPECT_EQ(crosshair->GetPosition(), glm::vec3(0.0f));

    const glm::vec3 point(1.5f, -2.0f, 4.0f);
    crosshair->SetPosition(point);
    project->Update(0.1f);
    EXPECT_TRUE(host.geometry.GetVertices().empty()) << "hidden";

    crosshair->SetVisible(true);
    for (float scale : {1.0f, 0.2f, 5.0f})
    {
        SCOPED_TRACE(scale);
        host.geometry.Clear(false);
        project->GetTransformation()->SetScale(scale);
        project->GetTransformation()->SetTranslation(glm::vec3(0.3f, -0.4f, 1.1f));
        project->Update(0.1f);
        const glm::vec3 centre = project->GetTransformation()->TransformPointToWorld(point);
        const std::vector<GeometryVertex>& vertices = host.geometry.GetVertices();
        ASSERT_EQ(vertices.size(), 6u);
        EXPECT_EQ(host.geometry.GetLineIndices().size(), 6u);
        for (int axis = 0; axis < 3; ++axis)
            for (int end = 0; end < 2; ++end)
            {
                const GeometryVertex& v = vertices[size_t(axis * 2 + end)];
                glm::vec3 expected = centre;
                expected[axis] += end == 0 ? 0.025f : -0.025f;
                EXPECT_NEAR(v.x, expected.x, 1e-5f);
                EXPECT_NEAR(v.y, expected.y, 1e-5f);
                EXPECT_NEAR(v.z, expected.z, 1e-5f);
                EXPECT_FLOAT_EQ(v.size, 0.003f);
                EXPECT_EQ(glm::ivec4(v.r, v.g, v.b, v.a), glm::ivec4(100, 10, 10, 255));
            }
    }
}

TEST_F(VoxelProjectTest, CountsAndTheirProofreadingSessionSurviveARestartAndAreDrawn)
{
    const auto path = WriteProject("counted", 1, glm::vec3(2.0f));
    ZvTest::ScopedEnvironmentVariable data("XDG_DATA_HOME", (m_dir / "data").string());
    ConfigManager::SetBoolVariable("demoMode", false);
    {
        auto project = Open(path);
        CountingPointManager& store = *project->GetCountingPointManager();
        store.InsertPoint({2, 2, 2}, 0);
        store.InsertPoint({-2, 4, 6}, 3);
        store.SetupProofreading();
        store.StartProofreading();
        store.AddTempPoint({1, 1, 1});
        project->Update(1.5f);
        store.StopProofreading();
    }
    auto project = Open(path);
    const CountingPointManager& store = *project->GetCountingPointManager();
    ASSERT_EQ(store.GetTotalCount(), 3);
    EXPECT_EQ(store.GetCountPointList()[1].position, glm::vec3(-2, 4, 6));
    const CountProofreader::SessionRecord session = project->GetCountProofreader()->GetSessionRecord();
    EXPECT_EQ(session.originalCount, 2);
    EXPECT_EQ(session.finalCount, 3);
    EXPECT_FLOAT_EQ(session.proofreadingTime, 1.5f);

    project->Update(0.016f);
    std::vector<glm::vec3> drawn;
    const GeometryRenderer& front = *project->GetGrFront();
    for (uint32_t index : front.GetPointIndices())
        drawn.emplace_back(front.GetVertices()[index].x, front.GetVertices()[index].y, front.GetVertices()[index].z);
    EXPECT_EQ(drawn, (std::vector<glm::vec3>{{2, 2, 2}, {-2, 4, 6}, {1, 1, 1}}));
    EXPECT_NE(project->GetOverlapMask(), nullptr);
}

TEST_F(VoxelProjectTest, SavedRegionsSurviveARestartThroughTheRegionSlot)
{
    const auto path = WriteProject("regions", 1, glm::vec3(2.0f));
    ZvTest::ScopedEnvironmentVariable data("XDG_DATA_HOME", (m_dir / "data").string());
    ConfigManager::SetBoolVariable("demoMode", false);
    ROIManager::aabbf box;
    {
        auto project = Open(path);
        const std::shared_ptr<ROIManager> store = project->GetROIManager();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetNextRoiID(), 1);
        EXPECT_NE(dynamic_cast<IRegionBox*>(project->GetManager(ProjectManagerSlot::ROI)), nullptr);
        EXPECT_NE(project->GetCountRegionBox(), nullptr);
        const ROIManager::aabbf volume = project->GetRoiProject()->GetVolumeBox();
        box = {volume.first + 0.25f * (volume.second - volume.first),
               volume.first + 0.75f * (volume.second - volume.first)};
        store->SetRoiBB(box.first, box.second);
        EXPECT_TRUE(store->IsRoiValid());
        EXPECT_TRUE(project->GetDVR().lock() != nullptr);
        store->SaveRoiMeta();
    }
    auto project = Open(path);
    const ROIManager::RoiMetaList regions = project->GetROIManager()->GetRoiList();
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].id, 1);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(regions[0].bb.first[k], box.first[k], 1e-4f);
        EXPECT_NEAR(regions[0].bb.second[k], box.second[k], 1e-4f);
    }
    EXPECT_EQ(project->GetProjectFile().GetRoiIDList(), std::vector<int>{1});
    EXPECT_EQ(project->GetROIManager()->GetNextRoiID(), 2);
}

TEST_F(VoxelProjectTest, EveryProjectOwnsARayCasterThatReadsItsVolume)
{
    const auto path = WriteProject("sheet", 1, glm::vec3(0.5f));
    auto project = Open(path);
    RayCaster* rays = project->GetRayCaster();
    ASSERT_NE(rays, nullptr);
    EXPECT_NE(rays->GetTexture(), 0u);
    auto* slot = dynamic_cast<RayCasterSlot*>(project->GetManager(ProjectManagerSlot::RayCaster));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(&slot->GetRayCaster(), rays);

    RayCasterVolume volume;
    ASSERT_TRUE(slot->GetVolume(volume));
    EXPECT_EQ(volume.voxelSize, glm::vec3(0.5f));
    EXPECT_EQ(volume.stackSize, glm::vec3(kEdge * 0.5f));
    EXPECT_EQ(volume.voxelType, Raster::R8);
    EXPECT_EQ(volume.pyramidHeight, 0);
    const Raster region = slot->ReadRegion(0, glm::vec3(2.0f), glm::vec3(4.0f));
    ASSERT_EQ(region.GetSize(), glm::ivec3(4));
    EXPECT_EQ(region.GetData()[0], 200);
    EXPECT_EQ(region.GetData()[63], 200);

    // A project that never opened has no volume to measure.
    VoxelProject empty(&m_host, false);
    empty.Init();
    RayCasterVolume none;
    EXPECT_FALSE(dynamic_cast<RayCasterSlot*>(empty.GetManager(ProjectManagerSlot::RayCaster))->GetVolume(none));
}

// The plot items written into a live world state, as the multiplayer client does
// outside a session.
struct PlotHost : Host
{
    struct Sharing : SharingRecorder
    {
        explicit Sharing(StateSync::WorldState& state) : state(state) {}
        void UpdateMVDSource(uint8_t source) override { Write(offsetof(StateSync::GlobalState, mvdSource), &source, 1); }
        void UpdateMVDTransform(const glm::mat4& transform) override
        {
            Write(offsetof(StateSync::GlobalState, mvdTransformation), glm::value_ptr(transform), sizeof(transform));
        }
        void UpdateMVDAxisIndex(const glm::ivec4& axes) override
        {
            Write(offsetof(StateSync::GlobalState, mvdAxisIndex), glm::value_ptr(axes), sizeof(axes));
        }
        void Write(size_t offset, const void* bytes, size_t size) { std::memcpy(state.GetGlobalBytes() + offset, bytes, size); }
        StateSync::WorldState& state;
    };

    IProjectSharing* GetSharing() override { return &plotSharing; }
    GeometryRenderer* GetGeometryRenderer() override { return &geometry; }
    ObjectScene* GetObjectScene() override { return &scene; }
    StateSync::WorldState* GetWorldState() override { return &state; }
    uint8_t Source() const { return uint8_t(state.GetGlobalBytes()[offsetof(StateSync::GlobalState, mvdSource)]); }

    StateSync::WorldState state;
    Sharing plotSharing{state};
    GeometryRenderer geometry{0};
    ObjectScene scene;
};

TEST_F(VoxelProjectTest, AnImportedTableOpensAsTheSharedScatterPlot)
{
    const auto path = WriteProject("plotted", 2);
    {
        // Twelve rows ending in a line break: stored row ids reorder (0, 1, 10, 11, 2 ...).
        std::ofstream csv((m_dir / "cells.csv").string(), std::ios::binary);
        csv << "id,size,kind\n";
        for (int i = 0; i < 12; ++i)
            csv << i << "," << 10 * i << "," << (i % 2 ? "odd" : "even") << "\n";
        csv.close();
        ProjectIO::Project project = ProjectIO::OpenProject(path);
        ASSERT_TRUE(project.ImportMultivariateDataCSV("default", (m_dir / "cells.csv").string()));
        project.GetDBAccessor().Write("default::mvdAxisIndex", glm::ivec4(1, 0, 2, -1));
        project.Close();
    }

    PlotHost host;
    auto project = Open(path, &host);
    MVD::Visualization& plot = *project->GetMultivariateDataMap().at(MVD::DataSource::Annotation);
    EXPECT_EQ(project->GetCurrentMultivariateDataSource(), MVD::DataSource::Annotation);
    EXPECT_EQ(plot.GetAxisIndices(), glm::ivec4(1, 0, 2, -1));
    ASSERT_EQ(plot.GetPoints().size(), 12u);
    // Every row comes back whole: size is ten times the id in each point.
    for (const MVD::VisualizationPoint& point : plot.GetPoints())
        EXPECT_FLOAT_EQ(point.position.x * 110.0f, point.position.y * 11.0f * 10.0f) << point.rowId;

    const glm::mat4 place = glm::translate(glm::mat4(1.0f), glm::vec3(-2.5f, 0.0f, 0.5f));
    glm::mat4 shared;
    std::memcpy(glm::value_ptr(shared), host.state.GetGlobalBytes() + offsetof(StateSync::GlobalState, mvdTransformation),
                sizeof(shared));
    EXPECT_EQ(shared, place);
    EXPECT_EQ(host.scene.FindNearest(glm::vec3(-2.0f, 0.5f, 1.0f), 0.0f), plot.GetInteractiveObject());

    const MVD::DataTable& statistics =
        project->GetMultivariateDataMap().at(MVD::DataSource::MaskStatistics)->GetTable();
    ASSERT_EQ(statistics.GetColumns().size(), 12u);
    EXPECT_EQ(statistics.GetColumns()[1]->GetName(), "Volume");
    EXPECT_EQ(statistics.GetColumns()[11]->GetName(), "Ch. 2 Standard Deviation");
    EXPECT_EQ(project->GetMultivariateDataMap().at(MVD::DataSource::MaskAnnotation)->GetTable().GetColumns().size(),
              3u);

    // The current plot is drawn with the project; another choice of axes is stored on saving.
    project->Update(0.016f);
    EXPECT_EQ(host.geometry.GetSphereIndices().size(), 12u);
    plot.SetAxisIndex(2, 0);
    project->SaveSettings();
    EXPECT_EQ(project->GetProjectFile().GetDBAccessor().Read("default::mvdAxisIndex", glm::ivec4(0)),
              glm::ivec4(2, 0, 2, -1));

    // Closing hides the plot for everybody and takes its grab box out of the room.
    const InteractiveObjectPtr box = plot.GetInteractiveObject();
    project.reset();
    EXPECT_EQ(host.Source(), 0);
    EXPECT_FALSE(host.scene.Remove(box, "Default"));

    // A damaged stored table does not keep the project from opening.
    {
        ProjectIO::Project stored = ProjectIO::OpenProject(path);
        stored.GetDBAccessor().Put("default::multivariateData::cells", "broken");
        stored.GetDBAccessor().Put("default::mvdAxisIndex", std::string(10, '\1'));
        stored.Close();
    }
    PlotHost other;
    auto reopened = Open(path, &other);
    EXPECT_TRUE(reopened->IsOpen());
    EXPECT_EQ(other.Source(), 0);
    EXPECT_TRUE(reopened->GetMultivariateDataMap().at(MVD::DataSource::Annotation)->GetPoints().empty());
}

TEST_F(VoxelProjectTest, AnImportedSurfaceLoadsWithItsColourAndTagsAndOpeningClearsTheSurfaceSettings)
{
    const auto path = WriteProject("surfaces", 1);
    const auto obj = m_dir / "cube.obj";
    {
        std::ofstream file(obj.string());
        file << "v 0 0 0\nv 4 0 0\nv 4 4 0\nv 0 4 0\nv 0 0 4\nv 4 0 4\nv 4 4 4\nv 0 4 4\n"
                "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 5 1 4 8\n";
    }
    {
        ProjectIO::Project project = ProjectIO::OpenProject(path);
        ASSERT_TRUE(project.ImportMeshOBJsSync("default", {obj}));
        ProjectIO::DBAccessor db = project.GetDBAccessor();
        db.Write("default::meshColors::cube.obj", glm::vec3(255.0f, 0.0f, 51.0f));
        db.Write("default::meshTags", std::vector<std::string>{"bone"});
        db.Write("default::tagOpacities::bone", 0.5f);
        db.Write("default::meshSpecificTags::cube.obj", std::vector<std::string>{"bone"});
        project.Close();
    }
    ConfigManager::SetBoolVariable("useHighestMeshTagOpacity", false);
    ConfigManager::SetBoolVariable("mcConnectedComponents", true);
    ConfigManager::SetBoolVariable("mcSimpl", true);
    ConfigManager::SetFloatVariable("mcDepth", 3.0f);
    ConfigManager::SetFloatVariable("mcSmoothness", 2.0f);
    ConfigManager::SetBoolVariable("mcSegmentation", true);

    auto project = Open(path);
    EXPECT_FALSE(ConfigManager::GetBoolVariable("mcConnectedComponents"));
    EXPECT_FALSE(ConfigManager::GetBoolVariable("mcSimpl"));
    EXPECT_EQ(ConfigManager::GetFloatVariable("mcDepth"), 0.0f);
    EXPECT_EQ(ConfigManager::GetFloatVariable("mcSmoothness"), 0.0f);
    EXPECT_FALSE(ConfigManager::GetBoolVariable("mcSegmentation"));

    const std::shared_ptr<MeshSet> set = project->GetMeshSetPtr();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetMeshNameList(), std::vector<std::string>{"cube.obj"});
    for (int frame = 0; frame < 400 && set->GetMeshes().empty(); ++frame)
    {
        project->Update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(set->GetMeshes().size(), 1u);
    const std::shared_ptr<SurfaceMesh> cube = set->GetMeshes()[0];
    EXPECT_EQ(cube->GetName(), "cube.obj");
    EXPECT_EQ(cube->GetColor(), glm::vec3(1.0f, 0.0f, 0.2f));
    EXPECT_EQ(cube->GetTagNames(), std::vector<std::string>{"bone"});
    EXPECT_FLOAT_EQ(cube->GetOpacity(), 0.5f);
    EXPECT_TRUE(set->GetMeshNameList().empty());
    EXPECT_EQ(project->GetMeshManager()->GetMeshReviewStates().count("bone"), 1u);
}

// What decides whether the surfaces are cut and the volume clipped at the head: the
// session, a narration and the screen saver as the application answers them.
struct CutHost : Host
{
    bool IsMultiplayerConnected() const override { return connected; }
    bool IsNarrationPlaying() const override { return narration; }
    bool IsScreenSaverOn() const override { return screenSaver; }
    StateSync::WorldState* GetWorldState() override { return &state; }
    bool connected = false;
    bool narration = false;
    bool screenSaver = false;
    StateSync::WorldState state;
};

// The surfaces take the volume's cut plane while "cutMesh" is on; joined to a session
// or playing a narration, the presenter's shared choice decides instead.
TEST_F(VoxelProjectTest, TheCutSwitchDecidesWhetherTheSurfacesAreCut)
{
    const auto path = WriteProject("cutsurface", 1);
    const auto obj = m_dir / "cube.obj";
    {
        std::ofstream file(obj.string());
        file << "v 0 0 0\nv 4 0 0\nv 4 4 0\nv 0 4 0\nv 0 0 4\nv 4 0 4\nv 4 4 4\nv 0 4 4\n"
                "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 5 1 4 8\n";
    }
    {
        ProjectIO::Project project = ProjectIO::OpenProject(path);
        ASSERT_TRUE(project.ImportMeshOBJsSync("default", {obj}));
        project.Close();
    }
    CutHost host;
    auto project = Open(path, &host);
    const std::shared_ptr<MeshSet> set = project->GetMeshSetPtr();
    ASSERT_NE(set, nullptr);
    for (int frame = 0; frame < 400 && set->GetMeshes().empty(); ++frame)
    {
        project->Update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(set->GetMeshes().size(), 1u);
    project->SetCutPlaneObject({1, 0, 0, 0}, false);
    ASSERT_EQ(project->GetPlaneCount(), 1);

    struct Case
    {
        bool cutMesh;
        bool connected;
        bool narration;
        bool shared;
        int applied;
    };
    const Case cases[] = {
        {true, false, false, false, 1}, {false, false, false, true, 0}, {false, true, false, true, 1},
        {true, true, false, false, 0},  {false, false, true, true, 1},  {true, false, true, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "cutMesh " << c.cutMesh << ", connected " << c.connected
                                        << ", narration " << c.narration << ", shared " << c.shared);
        ConfigManager::SetBoolVariable("cutMesh", c.cutMesh);
        host.connected = c.connected;
        host.narration = c.narration;
        host.state.GetGlobalBytes()[offsetof(StateSync::GlobalState, cutMeshes)] = char(c.shared ? 1 : 0);
        project->Update(0.016f);
        EXPECT_EQ(set->GetCutPlaneCount(), c.applied);
    }
    ConfigManager::SetBoolVariable("cutMesh", false);
}

// The volume is clipped at the viewer's head, except while the screen saver flies
// the intro.
TEST_F(VoxelProjectTest, TheScreenSaverTurnsHeadClippingOff)
{
    CutHost host;
    auto project = Open(WriteProject("clipping", 1), &host);
    for (const bool on : {false, true, false})
    {
        host.screenSaver = on;
        project->Update(0.016f);
        EXPECT_EQ(project->GetOctree().GetUseHeadClipping(), !on) << on;
    }
}

// Selecting a point of the statistics plot makes its mask current and lights it in
// the renderer; a point that names no mask changes nothing.
TEST_F(VoxelProjectTest, SelectingAStatisticsPointSelectsItsMask)
{
    auto project = Open(WriteProject("masks", 1));
    MVD::Visualization& plot = *project->GetMultivariateDataMap()[MVD::DataSource::MaskStatistics];
    ASSERT_GE(plot.GetTable().GetColumns().size(), 7u) << "opening made the statistics table";
    EXPECT_EQ(plot.GetTable().GetColumns()[0]->GetName(), "Mask ID");
    for (const char* id : {"3", "none"})
        plot.UpdatePointValues(id, {"1", "2"});
    plot.SetTable(MVD::DataTable(plot.GetTable()));
    plot.Build();
    auto pointOf = [&plot](const std::string& id) {
        for (const MVD::VisualizationPoint& point : plot.GetPoints())
            if (point.rowId == id)
                return point;
        return MVD::VisualizationPoint();
    };
    const uint16_t before = project->GetOctree().GetMaskID();

    MVD::VisualizationPoint none = pointOf("none");
    plot.OnPointHoverBegin(none, true);
    plot.OnPointReleased(none);
    EXPECT_EQ(project->GetOctree().GetMaskID(), before);
    plot.OnPointReleasedElsewhere();

    MVD::VisualizationPoint three = pointOf("3");
    ASSERT_TRUE(three.valid);
    plot.OnPointHoverBegin(three, true);
    plot.OnPointReleased(three);
    EXPECT_EQ(project->GetOctree().GetMaskID(), 3);
    EXPECT_EQ(project->GetROIManager()->GetMaskID(), 3);
}

// A statistics row lands in the table under its mask id, with one text per column.
TEST_F(VoxelProjectTest, AStatisticsRowFillsTheMaskStatisticsTable)
{
    auto project = Open(WriteProject("rows", 2));
    std::vector<glm::vec4> histogram(256, glm::vec4(0.0f));
    histogram[200] = glm::vec4(1.0f, 1.0f, 0.0f, 0.0f);
    project->UpdateMaskMVD(4, histogram);
    const MVD::DataTable& table = project->GetMultivariateDataMap()[MVD::DataSource::MaskStatistics]->GetTable();
    ASSERT_EQ(table.GetColumns().size(), 12u);
    EXPECT_EQ(table.GetColumns()[0]->GetValueAsInt("4"), 4);
    // "Ch. 1 Max Intensity" and "Ch. 2 Min Intensity".
    EXPECT_EQ(table.GetColumns()[3]->GetValueAsInt("4"), 200);
    EXPECT_EQ(table.GetColumns()[7]->GetValueAsInt("4"), 200);
}

// Opening stores each channel's total grey value once: the root block's sum times
// 8^height, all four keys; a project that has them is not read again.
TEST_F(VoxelProjectTest, OpeningEstimatesTheGreyValuesOnce)
{
    const auto path = WriteProject("grey", 2);
    {
        auto project = Open(path);
        ProjectIO::Project file = ProjectIO::OpenProject(path);
        const uint64_t perChannel = 200ull * kEdge * kEdge * kEdge;
        EXPECT_EQ(file.GetTotalGrayLevelEstimate(0), perChannel);
        EXPECT_EQ(file.GetTotalGrayLevelEstimate(1), perChannel);
        EXPECT_EQ(file.GetTotalGrayLevelEstimate(3), 0u);
        EXPECT_TRUE(file.HasTotalGrayLevelEstimate());
        file.SetTotalGrayLevelEstimate(0, 5);
        file.Close();
    }
    Open(path);
    ProjectIO::Project file = ProjectIO::OpenProject(path);
    EXPECT_EQ(file.GetTotalGrayLevelEstimate(0), 5u) << "not computed again";
    file.Close();
}

// One automatic count at a time: a second start is refused until the counter is
// dropped; the run's hand-over reaches the store through the project's update.
TEST_F(VoxelProjectTest, AutomaticCountingRunsOnceUntilTheCounterIsDropped)
{
    ConfigManager::SetFloatVariable("autoCountKernel", 4.0f);
    ConfigManager::SetIntVariable("autoCountChn", 0);
    auto project = Open(WriteProject("autocount", 1));
    EXPECT_TRUE(project->AreClimbersDone());
    ZvTest::LogCapture log;
    project->TiledConvolution(true);
    project->TiledConvolution(true);
    EXPECT_TRUE(log.Contains("========== Auto counter running. ==========")) << log.Text();
    for (int frame = 0; frame < 400 && !project->AreClimbersDone(); ++frame)
    {
        project->Update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(project->AreClimbersDone());
    EXPECT_TRUE(log.Contains("points after filtering")) << log.Text();

    project->ResetAutoCounter();
    log.Clear();
    project->TiledConvolution(true);
    EXPECT_FALSE(log.Contains("Auto counter running")) << log.Text();
    // Dropped mid-run: the queued work finds nothing to do.
    project->ResetAutoCounter();
    for (int frame = 0; frame < 5; ++frame)
        project->Update(0.016f);
}

namespace
{
// The room's text panel and progress bar as a project drives them.
struct RoomRecorder : ITextLineSink
{
    void PushTextline(const std::string& line) override { lines.push_back(line); }
    bool IsProgressBarOpen() const override { return open; }
    void OpenProgressBar(const std::string& title) override
    {
        open = true;
        titles.push_back(title);
    }
    void UpdateProgressBar(float fraction) override { fractions.push_back(fraction); }
    void CloseProgressBar() override
    {
        open = false;
        ++closes;
    }
    std::vector<std::string> lines;
    std::vector<std::string> titles;
    std::vector<float> fractions;
    bool open = false;
    int closes = 0;
};

// Textures of the size asked for, and what was asked.
struct LabelRecorder : ILabelTextureFactory
{
    std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4& textColour,
                                                 const glm::vec4& background, int32_t fontStyle, glm::ivec2& size,
                                                 bool flag) override
    {
        texts.push_back(text);
        colours = {textColour, background};
        style = fontStyle;
        sizes.push_back(size);
        flags = flag;
        auto texture = TQ::Texture::Create();
        texture->SetSize(uint32_t(size.x), uint32_t(size.y));
        return texture;
    }
    std::vector<std::string> texts;
    std::vector<glm::ivec2> sizes;
    std::pair<glm::vec4, glm::vec4> colours;
    int32_t style = -1;
    bool flags = false;
};

struct RoomHost : Host
{
    ITextLineSink* GetRoomTextLines() override { return withRoom ? &room : nullptr; }
    ILabelTextureFactory* GetLabelTextureFactory() override { return &labels; }
    RoomRecorder room;
    LabelRecorder labels;
    bool withRoom = true;
};

void InitTextEngine()
{
    TextEngine& text = TextEngine::GetInstance();
    if (text.IsInitialised())
        return;
    TypefaceDesc sans;
    sans.paths[0] = std::string(ZV_FONT_DIR) + "/DejaVuSans.ttf";
    sans.paths[1] = std::string(ZV_FONT_DIR) + "/DejaVuSans-Bold.ttf";
    text.InitFreeType({sans});
    text.AddFontStyle("Regular", 20, 0, 0);
    text.AddFontStyle("Large", 32, 0, 0);
}

TEST_F(VoxelProjectTest, ACitationLiesOnAPanelUnderTheDataWhileItIsShown)
{
    InitTextEngine();
    const auto path = WriteProject("cited", 1);
    {
        ProjectIO::Project project = ProjectIO::OpenProject(path);
        project.GetDBAccessor().WriteString("citation", "Doe et al.\r\nNature 2026");
        project.Close();
    }
    EXPECT_EQ(VoxelProject::CitationPanelText("a\r\nb\nc"), "<b>Citation</b><n>a<n>b<n>c");

    RoomHost host;
    auto project = Open(path, &host);
    const std::string text = "<b>Citation</b><n>Doe et al.<n>Nature 2026";
    ASSERT_EQ(host.labels.texts, std::vector<std::string>{text});
    TextEngine& engine = TextEngine::GetInstance();
    const int32_t large = engine.GetFontStyleIndex("Large");
    engine.SetDPI(72, 72);
    const glm::ivec2 size = engine.MeasureString(text, glm::ivec4(255), large) + glm::ivec2(50);
    EXPECT_EQ(host.labels.sizes[0], size);
    EXPECT_EQ(project->GetCitationPanelSize(), size);
    EXPECT_EQ(host.labels.style, large);
    EXPECT_EQ(host.labels.colours.first, glm::vec4(255.0f));
    EXPECT_EQ(host.labels.colours.second, glm::vec4(0.01f));
    EXPECT_TRUE(host.labels.flags);
    ASSERT_NE(project->GetCitationBackground(), nullptr);

    ConfigManager::SetBoolVariable("showCitation", true);
    project->Update(0.016f);
    const GeometryRenderer& front = *project->GetGrFront();
    ASSERT_EQ(front.GetPlanes().size(), 9u);
    // Below the box's lower face, centred a panel's half width and height in from its corner.
    ITransformation& placement = *project->GetTransformation();
    const float k = placement.ToLocalDistance(1.0f);
    const glm::vec3 low = placement.GetBoundingBox().min;
    const float a = float(size.x) * 0.00015f;
    const float b = float(size.y) * 0.00015f;
    const glm::vec2 centre(low.x + a * k, low.z + b * k);
    struct Expected
    {
        std::shared_ptr<TQ::Texture> texture;
        float height;
        glm::vec2 half;
        float xSign;
        glm::ivec2 region;
    };
    const Expected planes[3] = {
        {project->GetCitationBackground(), low.y - 0.009f * k, glm::vec2(a + 0.0015f, b + 0.0015f) * k, 1.0f,
         size + glm::ivec2(10)},
        {project->GetCitationLabel(), low.y - 0.01f * k, glm::vec2(a, b) * k, 1.0f, size},
        {project->GetCitationLabel(), low.y - 0.008f * k, glm::vec2(a, b) * k, -1.0f, size},
    };
    for (size_t p = 0; p < 3; ++p)
    {
        const Expected& e = planes[p];
        const glm::vec3 corners[3] = {{centre.x - e.xSign * e.half.x, e.height, centre.y - e.half.y},
                                      {centre.x + e.xSign * e.half.x, e.height, centre.y - e.half.y},
                                      {centre.x - e.xSign * e.half.x, e.height, centre.y + e.half.y}};
        for (size_t c = 0; c < 3; ++c)
        {
            const TexturedItem& item = front.GetPlanes()[p * 3 + c];
            EXPECT_EQ(item.texture, e.texture) << "plane " << p;
            EXPECT_EQ(item.textureTransform, glm::vec4(e.region.x, e.region.y, size.x / 2, size.y / 2));
            const GeometryVertex& v = front.GetVertices()[size_t(item.vertex)];
            EXPECT_NEAR(v.x, corners[c].x, 1e-5f) << "plane " << p << " corner " << c;
            EXPECT_NEAR(v.y, corners[c].y, 1e-5f) << "plane " << p << " corner " << c;
            EXPECT_NEAR(v.z, corners[c].z, 1e-5f) << "plane " << p << " corner " << c;
            EXPECT_EQ(v.size, 0.0f);
            EXPECT_EQ(glm::ivec4(v.r, v.g, v.b, v.a), glm::ivec4(255));
        }
    }

    // Switched off, or without a citation, nothing is drawn.
    ConfigManager::SetBoolVariable("showCitation", false);
    project->Update(0.016f);
    EXPECT_TRUE(project->GetGrFront()->GetPlanes().empty());
    ConfigManager::SetBoolVariable("showCitation", true);
    RoomHost uncitedHost;
    auto uncited = Open(WriteProject("uncited", 1), &uncitedHost);
    uncited->Update(0.016f);
    EXPECT_TRUE(uncitedHost.labels.texts.empty());
    EXPECT_EQ(uncited->GetCitationLabel(), nullptr);
    EXPECT_TRUE(uncited->GetGrFront()->GetPlanes().empty());
    ConfigManager::SetBoolVariable("showCitation", false);
}

// A live acquisition's folder of four 16^3 stacks as Python's tifffile writes them
// with its default settings, one stack per time point.
bool WriteLiveStacks(const boost::filesystem::path& folder)
{
    boost::filesystem::create_directories(folder);
    const boost::filesystem::path script = folder.parent_path() / "stacks.py";
    std::ofstream(script.string()) << "import sys, numpy, tifffile\n"
                                      "for n in range(4):\n"
                                      "    tifffile.imwrite(sys.argv[1] + '/t%d.tif' % n, numpy.full((16, 16, 16), 9 * n, "
                                      "numpy.uint8))\n";
    return std::system(("/usr/bin/python3 '" + script.string() + "' '" + folder.string() + "'").c_str()) == 0;
}

TEST_F(VoxelProjectTest, TheRoomsTextPanelNamesTheProjectEveryFrame)
{
    const auto path = WriteProject("named", 2);
    const auto live = WriteProject("live", 1);
    const boost::filesystem::path folder = m_dir / "acquisition";
    ASSERT_TRUE(WriteLiveStacks(folder));
    for (const auto& [project, experiment] : {std::pair(path, "second"), std::pair(live, "default")})
    {
        ProjectIO::Project stored = ProjectIO::OpenProject(project);
        ProjectIO::DBAccessor db = stored.GetDBAccessor();
        db.WriteString("currentExp", experiment);
        if (project == live)
        {
            db.WriteString("liveDirectory", folder.string());
            db.Put("liveFilesPerImage", std::string("\1\0\0\0", 4));
        }
        stored.Close();
    }
    const std::string shader = "Current shader: <c#a0a010ff>MultipurposeShader</c>";
    struct Case
    {
        boost::filesystem::path project;
        bool withRoom;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {path,
         true,
         {"Project name: <c#a0a010ff>named</c>", "Current experiment: <c#dd733cff>second</c>",
          "Frame: <c#a0a010ff>1</c>", "Total number of frames: <c#a0a010ff>1</c>", shader}},
        // Two stacks arrived while the third was converted: they repeat their predecessor.
        {live,
         true,
         {"<c#ff7777ff>Live Project Frames Dropped:<b> 50%</b></c>", "latency",
          "Project name: <c#a0a010ff>live</c>", "Current experiment: <c#dd733cff>default</c>",
          "Frame: <c#a0a010ff>4</c>", "Total number of frames: <c#a0a010ff>4</c>", shader}},
        {path, false, {}},
    };
    for (const Case& c : cases)
    {
        RoomHost host;
        host.withRoom = c.withRoom;
        auto project = Open(c.project, &host);
        project->LoadFirstFrame();
        for (int frame = 0; frame < 1000 && project->GetFrameCount() < 4 && project->GetLiveProjectBuilder(); ++frame)
        {
            project->Update(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        project->Update(0.016f);
        host.room.lines.clear();
        project->Update(0.016f);
        std::vector<std::string> lines = host.room.lines;
        // The conversion's time varies: only its form is fixed.
        if (lines.size() > 1 && c.lines.size() > 1 && c.lines[1] == "latency")
        {
            EXPECT_EQ(lines[1].rfind("<c#ff7777ff>Latency for Last Frame:<b> ", 0), 0u) << lines[1];
            EXPECT_NE(lines[1].find(" seconds</b></c>"), std::string::npos) << lines[1];
            lines[1] = "latency";
        }
        EXPECT_EQ(lines, c.lines) << c.project.filename() << " room " << c.withRoom;
        EXPECT_TRUE(host.room.titles.empty());
    }
}

TEST_F(VoxelProjectTest, AnAutomaticCountShowsItsProgressOnTheRoomsBar)
{
    ConfigManager::SetFloatVariable("autoCountKernel", 4.0f);
    ConfigManager::SetIntVariable("autoCountChn", 0);
    RoomHost host;
    // Eight tiles: their filters run one per frame, so the count cannot be over within the frame
    // that starts it, however fast the climbs finish.
    auto project = Open(WriteProject("counted", 1, glm::vec3(1.0f), 1), &host);
    project->Update(0.016f);
    EXPECT_TRUE(host.room.titles.empty());
    project->TiledConvolution(true);
    for (int frame = 0; frame < 400 && (!project->AreClimbersDone() || host.room.open); ++frame)
    {
        project->Update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(host.room.titles, std::vector<std::string>{"Auto Counting"});
    EXPECT_EQ(host.room.closes, 1);
    EXPECT_FALSE(host.room.open);
    ASSERT_FALSE(host.room.fractions.empty());
    EXPECT_EQ(host.room.fractions.back(), 1.0f);
    for (size_t i = 1; i < host.room.fractions.size(); ++i)
        EXPECT_GE(host.room.fractions[i], host.room.fractions[i - 1]);

    // A finished count held by the project opens no bar again.
    for (int frame = 0; frame < 3; ++frame)
        project->Update(0.016f);
    EXPECT_EQ(host.room.titles.size(), 1u);
    project->ResetAutoCounter();
}

TEST_F(VoxelProjectTest, SavedCutPlaneColoursComeBackWithTheirPlanes)
{
    const auto path = WriteProject("coloured", 1);
    std::vector<glm::vec4> colours;
    {
        auto project = Open(path);
        CutPlaneManager& manager = *project->GetCutPlaneManager();
        const std::vector<glm::vec4> defaults = manager.GetColors();
        for (float x : {0.1f, 0.2f, 0.3f})
        {
            project->SetCutPlaneObject(glm::vec4(1.0f, 0.0f, 0.0f, x), false);
            project->NextCutplaneObject();
        }
        // The tool deletes the first plane: its colour goes last, the others move up.
        manager.MoveColorToBack(0);
        project->ResetCutPlaneObject();
        for (float x : {0.2f, 0.3f})
        {
            project->SetCutPlaneObject(glm::vec4(1.0f, 0.0f, 0.0f, x), false);
            project->NextCutplaneObject();
        }
        colours = manager.GetColors();
        EXPECT_EQ(colours.front(), defaults[1]);
        EXPECT_EQ(colours.back(), defaults[0]);
        EXPECT_TRUE(project->SaveSettings());
    }
    {
        auto reopened = Open(path);
        EXPECT_EQ(reopened->GetCutPlaneManager()->GetColors(), colours);
        const std::vector<glm::vec4> planes = reopened->GetPlaneList();
        EXPECT_EQ(planes[0], glm::vec4(1.0f, 0.0f, 0.0f, 0.2f));
        EXPECT_EQ(planes[1], glm::vec4(1.0f, 0.0f, 0.0f, 0.3f));
    }

    // A list cut short is refused with a log line; the planes keep the default colours.
    {
        ProjectIO::Project stored = ProjectIO::OpenProject(path);
        ProjectIO::DBAccessor db = stored.GetDBAccessor();
        std::string key;
        ASSERT_TRUE(db.MakeKey("cutPlanesColorList", key));
        std::string bytes;
        ASSERT_TRUE(db.Get(key, &bytes));
        ASSERT_EQ(bytes.size(), 4u + 10u * 16u);
        bytes.resize(4 + 3 * 16);
        db.Put(key, bytes);
        stored.Close();
    }
    ZvTest::LogCapture log;
    auto truncated = Open(path);
    EXPECT_EQ(truncated->GetCutPlaneManager()->GetColors(), CutPlaneManager().GetColors());
    EXPECT_TRUE(log.Contains("could not be read")) << log.Text();
}
} // namespace

namespace
{
// The scene as a plain colour, in the size asked for.
struct PlainRenderer : ICaptureRenderer
{
    Raster OffScreenRender(glm::ivec2 size, bool, float) override
    {
        Raster frame = Raster::ConstructEmpty(Raster::RGB8, glm::ivec3(size, 1));
        for (uint64_t i = 0; i + 2 < frame.GetDataSize(); i += 3)
        {
            frame.GetData()[i] = 200;
            frame.GetData()[i + 1] = 30;
            frame.GetData()[i + 2] = 60;
        }
        return frame;
    }
    Raster OffScreenRenderStereoVR(glm::ivec2, bool) override { return {}; }
    Raster GrabScreen(glm::ivec2, bool) override { return {}; }
};

struct ThumbnailHost : LibraryHost
{
    CaptureManager* GetCaptureManager() override { return &capture; }
    CaptureManager capture{nullptr};
};

// The PNG behind a library entry's thumbnail text, as RGBA pixels; empty when it does not decode.
std::vector<uint8_t> DecodeThumbnail(const std::string& text, glm::ivec2& size)
{
    const std::string png = Base64Decode(text);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    size = glm::ivec2(int(image.width), int(image.height));
    return pixels;
}

TEST_F(VoxelProjectTest, SavingTheViewOfAProjectWithoutAPictureMakesItsThumbnail)
{
    const ZvTest::ScopedEnvironmentVariable state("XDG_STATE_HOME", (m_dir / "state").string());
    boost::filesystem::create_directories(m_dir / "state" / "Zovista");
    ThumbnailHost host;
    for (const char* name : {"pictured", "closed", "closedEarly"})
    {
        VolumeLibrary::LibraryEntry entry;
        entry.name = name;
        entry.path = WriteProject(name, 1).string();
        host.library.PutEntry(entry, "", true);
    }
    PlainRenderer renderer;
    auto drain = [] {
        TaskManager::GetInstance().WaitUntilIdle();
        TaskManager::GetInstance().RunMainThreadJobs();
    };

    {
        auto project = Open(m_dir / "pictured", &host);
        EXPECT_TRUE(project->SaveSettings());
        ASSERT_TRUE(host.capture.HasCaptureReceiver());
        EXPECT_TRUE(host.capture.GetIsThumbnailCapture());
        EXPECT_EQ(host.capture.GetCaptureReceiver()->GetSize(), glm::ivec2(135));
        host.capture.DoOffScreenRender(&renderer);
        EXPECT_FALSE(host.capture.GetIsThumbnailCapture());
        host.capture.Update(0.016f);
        drain();
        glm::ivec2 size(0);
        const std::vector<uint8_t> pixels = DecodeThumbnail(host.library.GetEntry("pictured").thumbnail, size);
        ASSERT_EQ(size, glm::ivec2(135));
        EXPECT_EQ(glm::ivec4(pixels[0], pixels[1], pixels[2], pixels[3]), glm::ivec4(200, 30, 60, 255));
        EXPECT_EQ(glm::ivec4(pixels[pixels.size() - 4], pixels[pixels.size() - 3], pixels[pixels.size() - 2],
                             pixels.back()),
                  glm::ivec4(200, 30, 60, 255));

        // With its picture, a project keeps it.
        const std::string kept = host.library.GetEntry("pictured").thumbnail;
        EXPECT_TRUE(project->SaveSettings());
        EXPECT_FALSE(host.capture.HasCaptureReceiver());
        EXPECT_EQ(host.library.GetEntry("pictured").thumbnail, kept);
    }

    // Closed while its picture is encoded: nothing is stored.
    {
        auto project = Open(m_dir / "closed", &host);
        project->SaveSettings();
        host.capture.DoOffScreenRender(&renderer);
        host.capture.Update(0.016f);
        TaskManager::GetInstance().WaitUntilIdle();
        project.reset();
        TaskManager::GetInstance().RunMainThreadJobs();
        EXPECT_EQ(host.library.GetEntry("closed").thumbnail, "");
    }
    // Closed before the frame: the capture is dropped with it.
    {
        auto project = Open(m_dir / "closedEarly", &host);
        project->SaveSettings();
        ASSERT_TRUE(host.capture.HasCaptureReceiver());
        project.reset();
        EXPECT_FALSE(host.capture.HasCaptureReceiver());
        EXPECT_FALSE(host.capture.GetIsThumbnailCapture());
        host.capture.DoOffScreenRender(&renderer);
        drain();
        EXPECT_EQ(host.library.GetEntry("closedEarly").thumbnail, "");
    }
}

// Every item a closed project leaves in the session, as the sharing interface hears it.
struct CloseRecorder : SharingRecorder
{
    void UpdateProjectTransform(bool, const glm::mat4& matrix) override { transforms.push_back(matrix); }
    void UpdateCutplanes(bool, const std::vector<glm::vec4>& planes) override { cutPlanes.push_back(planes); }
    void UpdateCountingPoints(const std::vector<ProjectIO::ColorPoint>& points) override
    {
        cleared.push_back("points " + std::to_string(points.size()));
    }
    void UpdateCountingPointColorMap(const std::map<int, int>& counts) override
    {
        cleared.push_back("colour map " + std::to_string(counts.size()));
    }
    void ClearMultiTrackingSeries() override { cleared.push_back("series"); }
    void UpdateMultiTrackingHash(const std::string& hash) override { cleared.push_back("hash " + hash); }
    void UpdateArrowDecorations(const std::vector<StateSync::ArrowRecord>& arrows) override
    {
        cleared.push_back("arrows " + std::to_string(arrows.size()));
    }
    void UpdateBoxDecorations(const std::vector<StateSync::BoxRecord>& boxes) override
    {
        cleared.push_back("boxes " + std::to_string(boxes.size()));
    }
    void UpdateAngleMeasurements(const std::vector<MeasurementAngle>& angles) override
    {
        cleared.push_back("angles " + std::to_string(angles.size()));
    }
    void UpdateLengthMeasurements(const std::vector<std::vector<MeasurementAnchor>>& lengths) override
    {
        cleared.push_back("lengths " + std::to_string(lengths.size()));
    }
    void UpdateLabels(const std::vector<StateSync::PlacedLabel>& labels) override
    {
        cleared.push_back("labels " + std::to_string(labels.size()));
    }
    void UpdateSurfaceTagOpacities(const std::map<std::string, float>& opacities) override
    {
        cleared.push_back("tag opacities " + std::to_string(opacities.size()));
    }
    void UpdateMeshTransforms(const std::string& mesh, const glm::mat4& transform) override
    {
        meshTransforms.push_back({mesh, transform});
    }
    void UpdateRayCasterTransform(const glm::mat4& transform) override { rayCaster.push_back(transform); }
    void UpdateIsRayCasterSaved(bool saved) override { cleared.push_back(saved ? "saved" : "not saved"); }
    void UpdateMVDSource(uint8_t source) override { cleared.push_back("plot " + std::to_string(source)); }
    std::vector<glm::mat4> transforms;
    std::vector<std::vector<glm::vec4>> cutPlanes;
    std::vector<std::string> cleared;
    std::vector<std::pair<std::string, glm::mat4>> meshTransforms;
    std::vector<glm::mat4> rayCaster;
};

struct EventRecorder : TQ::EventReceiver<TQ::BasicEvents::GUIAction>
{
    void EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& event) override { actions.push_back(event.action); }
    std::vector<std::string> actions;
};

struct CloseHost : Host
{
    IProjectSharing* GetSharing() override { return &closing; }
    bool IsNarrationRestoringState() const override { return restoring; }
    void RequestMenuRefresh() override { ++menuRefreshes; }
    TQ::EventManager* GetEventManager() override { return &events; }
    CloseRecorder closing;
    TQ::EventManager events;
    bool restoring = false;
    int menuRefreshes = 0;
};

TEST_F(VoxelProjectTest, AClosedProjectTakesItsItemsOutOfTheSession)
{
    const auto path = WriteProject("closing", 1);
    for (const bool restoring : {false, true})
    {
        CloseHost host;
        EventRecorder tablet;
        host.events.AddReceiver(&tablet, 64);
        auto project = Open(path, &host);
        host.restoring = restoring;
        host.closing = CloseRecorder();
        const int refreshesBefore = host.menuRefreshes;
        project.reset();

        // The menus and the tablet follow either way.
        EXPECT_EQ(host.menuRefreshes, refreshesBefore + 1);
        EXPECT_EQ(tablet.actions, std::vector<std::string>{"histogramTab"});
        if (restoring)
        {
            // A narration putting its state back keeps what it put there.
            EXPECT_TRUE(host.closing.transforms.empty());
            EXPECT_TRUE(host.closing.cutPlanes.empty());
            EXPECT_TRUE(host.closing.rayCaster.empty());
            continue;
        }
        EXPECT_EQ(host.closing.transforms, std::vector<glm::mat4>{glm::mat4(0.0f)});
        EXPECT_EQ(host.closing.cutPlanes, std::vector<std::vector<glm::vec4>>{std::vector<glm::vec4>(10)});
        EXPECT_EQ(host.closing.rayCaster, std::vector<glm::mat4>{glm::mat4(1.0f)});
        for (const char* item : {"points 0", "colour map 0", "series", "hash ", "arrows 0", "boxes 0", "angles 0",
                                 "lengths 0", "labels 0", "tag opacities 0", "not saved", "plot 0"})
            EXPECT_NE(std::find(host.closing.cleared.begin(), host.closing.cleared.end(), item),
                      host.closing.cleared.end())
                << item;
    }
}
} // namespace
