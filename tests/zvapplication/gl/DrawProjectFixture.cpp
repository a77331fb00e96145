#include "DrawProjectFixture.h"

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "platform/videomemory/VideoMemoryQuery.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtexture/TextureManager.h"
#include "tqframework/tqvr/NullVR.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace ZvTest
{
namespace
{
constexpr glm::vec3 kEye(0.0f, -4.0f, 0.0f);

// The viewer's head sits at the camera, outside the volume (the head clips the volume).
struct StandAloneHost : IProjectHost
{
    glm::vec3 GetHeadPosition() const override { return kEye; }
};
StandAloneHost s_host;
} // namespace

void DrawProjectFixture::SetUp()
{
    GLTest::SetUp();
    m_setup.SetUp(ZV_ASSETS_DIR, ZV_GENERATED_ASSETS_DIR, m_dir.Path());
    ConfigManager::SetBoolVariable("useMSAA", false);
    ConfigManager::SetBoolVariable("FXAA", false);
    ConfigManager::SetStringVariable("videoCaptureMode", "Mono");
}

void DrawProjectFixture::TearDown()
{
    m_app.Free();
    m_setup.Restore();
    GLTest::TearDown();
}

boost::filesystem::path DrawProjectFixture::WriteProject(const std::string& name)
{
    ProjectIO::Project project = ProjectIO::CreateProject(m_dir.Path(), name);
    const glm::ivec3 size = VolumeSize();
    project.Init(ProjectIO::UINT8, ProjectIO::Channels(m_channels), size, 1, 0);
    Raster block = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT8, m_channels), size);
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
        {
            uint8_t* row = block.GetScanLinePtr(y, z, true);
            for (int x = 0; x < size.x; ++x)
                std::fill(row + x * m_channels, row + (x + 1) * m_channels, VoxelValue(x, y, z));
        }
    MemoryReservation reservation = project.GetReserver().Reserve(block.GetDataSize() * 2 + 1024);
    EXPECT_TRUE(project.AddBlock(block, 0, 0, reservation, false));
    project.FinilizeConversion();
    project.SetVoxelSize(glm::vec3(1.0f));
    PrepareProjectFile(project);
    project.Close();
    return m_dir / name;
}

void DrawProjectFixture::PlaceCamera(const glm::vec3& position)
{
    TQ::Camera* camera = m_app.GetCore()->GetCamera();
    camera->SetUp(glm::vec3(0.0f, 0.0f, 1.0f));
    camera->SetPosition(position);
    camera->LookAt(glm::vec3(0.0f));
    camera->SetNearFar(0.1f, 100.0f);
    camera->SetPerspective(45.0f, 1.0f);
    camera->SetFrustum();
}

void DrawProjectFixture::OpenProject()
{
    m_app.SetCore(new Core(glm::ivec2(96, 96), true));
    ASSERT_NE(m_app.GetCore()->GetCamera(), nullptr);
    m_project = OpenConverted("drawn", false);
    m_app.GetCore()->SetProject(m_project);

    PlaceCamera(kEye);
    m_project->GetOctree().SetDrawnEye(*m_app.GetCore()->GetCamera(), kEye);
    ASSERT_TRUE(ZvTest::StreamFirstFrame(*m_project));
}

void DrawProjectFixture::OpenAttachedProject()
{
    m_attached = OpenConverted("beside", true);
    m_app.GetCore()->SetAttachedProject(m_attached);
    m_attached->GetOctree().SetDrawnEye(*m_app.GetCore()->GetCamera(), kEye);
    ASSERT_TRUE(ZvTest::StreamFirstFrame(*m_attached));
}

VoxelProject* DrawProjectFixture::OpenConverted(const std::string& name, bool attached)
{
    const auto path = WriteProject(name);
    VoxelProject* project = MakeProject(&s_host, attached);
    project->Init();
    EXPECT_TRUE(project->OpenProjectFile(path.string().c_str(), attached, true));
    project->GetTransformation()->SetTranslation(glm::vec3(0.0f));
    project->GetTransformation()->SetScale(1.0f / 8.0f);
    return project;
}

VoxelProject* DrawProjectFixture::MakeProject(IProjectHost* host, bool attached)
{
    return new VoxelProject(host, attached);
}
} // namespace ZvTest
