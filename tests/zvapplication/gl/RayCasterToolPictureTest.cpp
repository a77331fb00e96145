#include "HandToolPictureFixture.h"

#include "capture/CaptureManager.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "core/CoreProjectHost.h"
#include "foundation/raycaster/RayCaster.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "toolchain/components/raycastertool/RayCasterToolLogic.h"
#include "toolchain/components/raycastertool/RayCasterToolMenuHandler.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The opened project, a 64-voxel cube holding a bright slab 16 voxels thick across
// its y axis, with the ray caster tool in the right hand of Core's toolchain. The
// cube is wide enough for the rays the ray caster adds around the site to smooth
// its surfaces.
class RayCasterToolPictureTest : public ZvTest::HandToolPictureFixture
{
protected:
    static constexpr int kEdge = 64;
    static constexpr int kSlabLow = 24;
    static constexpr int kSlabHigh = 40;

    int VolumeEdge() const override { return kEdge; }

    uint8_t VoxelValue(int, int y, int) const override { return y >= kSlabLow && y < kSlabHigh ? 200 : 0; }

    // The project reaches Core as in the application (the ray caster measures only the
    // tools' project), with the viewer's head at the camera, outside the volume.
    class SlabHost final : public CoreProjectHost
    {
    public:
        using CoreProjectHost::CoreProjectHost;
        glm::vec3 GetHeadPosition() const override { return glm::vec3(0.0f, -4.0f, 0.0f); }
    };
    VoxelProject* MakeProject(IProjectHost*, bool attached) override
    {
        m_projectHost = std::make_unique<SlabHost>(*m_app.GetCore());
        return new VoxelProject(m_projectHost.get(), attached);
    }
    std::unique_ptr<SlabHost> m_projectHost;
    std::optional<ZvTest::ScopedEnvironmentVariable> m_documents;

    void SetUp() override
    {
        HandToolPictureFixture::SetUp();
        // The export goes to the Documents folder: a temporary one.
        m_documents.emplace("XDG_DOCUMENTS_DIR", (m_dir / "Documents").string());
        ConfigManager::SetBoolVariable("rayCastOnLaunch", false);
    }
    void TearDown() override
    {
        HandToolPictureFixture::TearDown();
        m_documents.reset();
    }

    void StartHands()
    {
        StartToolchain(TQ::VR::Vive, true);
        ZvTest::LogCapture quiet;
        ASSERT_NE(m_toolchain->SetSecondaryTool("RayCasterTool"), nullptr);
        ASSERT_NE(Logic(), nullptr);
        ASSERT_NE(Menu(), nullptr);
    }

    std::shared_ptr<Tool> Hand() const { return m_toolchain->GetActiveTool(m_right); }
    RayCasterToolLogic* Logic() const { return Hand()->GetComponent<RayCasterToolLogic>(); }
    RayCasterToolMenuHandler* Menu() const
    {
        return dynamic_cast<RayCasterToolMenuHandler*>(Hand()->GetMenuHandler());
    }
    void Act(const std::string& name, bool checked = false)
    {
        TQ::BasicEvents::GUIAction action;
        action.action = name;
        action.checked = checked;
        Menu()->OnGUIAction(action);
    }
    // One frame as the application runs it (without a window the application's own
    // update does not run): the hands, the project and its ray caster, the capture,
    // then the drawing, whose volume pass samples the site.
    void Frame()
    {
        m_toolchain->Update(0.016f);
        m_project->Update(0.016f);
        if (CaptureManager* capture = m_app.GetCore()->GetCaptureManager())
            capture->Update(0.016f);
        m_app.DrawAll();
    }
    // A room point of the project's local frame.
    glm::vec3 Room(const glm::vec4& local) const
    {
        return glm::vec3(m_project->GetTransformation()->GetCorrectedTransform() * local);
    }
};
} // namespace

TEST_F(RayCasterToolPictureTest, AHandHeldSiteAcrossTheSlabIsCastSavedAndExported)
{
    ASSERT_NO_FATAL_FAILURE(OpenProject());
    ASSERT_NO_FATAL_FAILURE(StartHands());
    RayCaster* rays = m_project->GetRayCaster();
    ASSERT_NE(rays, nullptr);
    // The cube spans [-1, 1] in the room, as the fixture's smaller one does.
    m_project->GetTransformation()->SetScale(2.0f / float(kEdge));
    Act("skip_preview", false);
    ASSERT_FALSE(rays->GetSkipPreview());

    // The hand points down the room's -y over the cube, the box long enough to pass
    // through the slab: the cube spans [-1, 1], the slab [-0.25, 0.25].
    const float half = 0.25f;
    Logic()->SetSiteSize(glm::vec3(0.05f, 0.4f, 0.05f));
    const TQ::VRWorldTransform& world = *m_app.GetCore()->GetVRWorldTransform();
    m_right->SetPose(world.InverseTransformPoint(glm::vec3(0.0f, 1.6f, 0.0f)), world.InverseTransformMatrix(glm::mat4(1.0f)));
    m_toolchain->Update(0.016f);
    glm::mat4 placement = Logic()->GetSitePlacement();
    const glm::vec3 top = Room(placement * glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    const glm::vec3 bottom = Room(placement * glm::vec4(0.0f, -1.0f, 0.0f, 1.0f));
    const glm::vec3 side = Room(placement * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)) - Room(placement * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    // Centre the box on the cube across its depth too.
    const glm::vec3 middle = 0.5f * (top + bottom);
    m_right->SetPose(world.InverseTransformPoint(glm::vec3(0.0f, 1.6f, 0.0f) - glm::vec3(middle.x, middle.y, middle.z)),
                     world.InverseTransformMatrix(glm::mat4(1.0f)));
    m_toolchain->Update(0.016f);
    placement = Logic()->GetSitePlacement();
    const glm::vec3 entry = Room(placement * glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    const glm::vec3 exit = Room(placement * glm::vec4(0.0f, -1.0f, 0.0f, 1.0f));
    ASSERT_GT(entry.y, half + 0.05f) << "the rays start above the cube";
    ASSERT_LT(exit.y, -half - 0.05f) << "and end below it";
    ASSERT_LT(glm::length(side), 0.5f) << "the box is well inside the cube's width";

    Trigger(m_right, true);
    Trigger(m_right, false);
    EXPECT_TRUE(rays->GetCasting());
    for (int frame = 0; frame < 60 && !rays->IsBusy(); ++frame)
        Frame();
    ASSERT_TRUE(rays->IsBusy()) << "the octree sampled the site";
    Frame();
    ASSERT_TRUE(rays->AreResultsAvailable());

    const auto save = Hand()->GetRadialMenu()->GetButtonCallback(RadialDirection::kRight,
                                                                 BaseRadialMenuComponent::OnRelease);
    ASSERT_TRUE(save);
    save();
    ASSERT_EQ(rays->GetSavedSites().size(), 1u);
    EXPECT_FALSE(rays->GetCasting());

    Act("export");
    ASSERT_TRUE(rays->IsExportRequested());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (rays->IsExportRequested() && std::chrono::steady_clock::now() < deadline)
    {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(rays->IsExportRequested()) << "the export finished";
    const std::string base = rays->GetLastExportBase();
    ASSERT_FALSE(base.empty());

    const boost::filesystem::path csv = TQ::FileSystem::GetAbsolutePath(base + ".csv", TQ::Location::Documents);
    const boost::filesystem::path png = TQ::FileSystem::GetAbsolutePath(base + ".png", TQ::Location::Documents);
    EXPECT_EQ(csv.parent_path(), m_dir / "Documents" / "Zovista" / "RayCaster");
    // The picture is written in the background.
    while (!boost::filesystem::exists(png) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(boost::filesystem::exists(png)) << png;
    std::ifstream in(csv.string());
    ASSERT_TRUE(in) << csv;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << "a header and one site";
    std::vector<std::string> fields;
    std::stringstream row(lines[1]);
    for (std::string field; std::getline(row, field, ',');)
        fields.push_back(field);
    ASSERT_GE(fields.size(), 4u);
    EXPECT_EQ(std::stoi(fields[1]), 1);
    // The slab is 16 voxels of size 1 thick along the rays.
    EXPECT_NEAR(std::stof(fields[3]), float(kSlabHigh - kSlabLow), 1.0f) << lines[1];
}
