#pragma once

#include "core/Core.h"
#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterTypes.h"
#include "projectfileio/ProjectCreation.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/ScriptedVRDevice.h"
#include "support/gl/FullCoreGLTest.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainFixture.h"
#include "toolchain/components/locomotion/MovementComponent.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "vrselector/VRSelector.h"

#include "ScriptedHeadsetFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

namespace ZvTest
{
// The tool tests' fixture: a Core with the shipped menus, a toolchain of the shipped
// tool list with fake playback and session services, a scripted headset whose two
// hands the toolchain follows, and a small converted project to work on. Each test
// gets all of it new and leaves none of it behind: TearDown releases the toolchain
// and the Core and puts the menus' search path, the text shader, the current
// program and the movement's grab (shared by every hand's tool) back. A test class builds what it needs in its own SetUp, in its order:
// its settings first, then StartCore, UseTextShader, StartToolchain, StartHeadset
// and its tools.
class HeadsetToolchainGLTest : public FullCoreGLTest
{
protected:
    // A project host of its own, so that a project has its cut-plane colours and slab.
    struct StandAloneHost : IProjectHost
    {
    };

    void TearDown() override
    {
        m_toolchain.reset();
        m_core.reset();
        // A frame of this test's tools switched grab-moving on for every later press.
        MovementComponent::ResetGrab();
        GUILoader::GetInstance().SetSearchPath("");
        TextEngine::GetInstance().SetShader(nullptr);
        TQ::Shader::s_currentProgram = TQ::Shader::kNoProgram;
        FullCoreGLTest::TearDown();
    }

    // A Core with a 96 x 96 window, the menus read from the assets.
    void StartCore()
    {
        m_core = std::make_unique<Core>(glm::ivec2(96, 96));
        GUILoader::GetInstance().SetSearchPath("Menus/");
    }

    // Menus and labels draw their text.
    static void UseTextShader()
    {
        TextEngine::GetInstance().SetShader(ShaderCache::GetInstance().GetProgram("textShader.fs", "textShader.vs", ""));
    }

    // The toolchain of the shipped tool list, without services or with those given.
    void StartToolchain()
    {
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        m_toolchain->Init();
    }
    void StartToolchain(const ToolchainServices& services)
    {
        m_toolchain = std::make_shared<Toolchain>(m_core.get());
        m_toolchain->SetServices(services);
        m_toolchain->Init();
    }
    // The fake playback, and the fake session unless the test goes without one.
    ToolchainServices FakeServices(bool withSession = true)
    {
        ToolchainServices services;
        services.playback = &m_playback;
        if (withSession)
            services.session = &m_session;
        return services;
    }

    // A scripted Vive whose two hands the toolchain has seen once; the right hand says
    // it is the right one when asked to.
    void StartHeadset(bool tellRightHand = true)
    {
        m_device = std::make_shared<ScriptedVRDevice>(TQ::VR::Vive);
        VRSelector* selector = m_core->GetVRSelector();
        selector->SetHeadsetFactory(std::make_shared<ScriptedHeadsetFactory>(m_device));
        EXPECT_TRUE(selector->TrySetState(VRSelector::OpenVR));
        std::tie(m_left, m_right) = m_device->AddHandControllers();
        if (tellRightHand)
            m_right->SetIsRightHand(true);
        m_device->PollEvents(m_toolchain.get());
    }

    // A one-brick project of edge^3 voxels of one value, voxel size 1, converted into
    // the test's folder as name.
    void WriteCube(int edge = 16, const std::string& name = "cube", uint8_t value = 200)
    {
        ProjectIO::Project file = ProjectIO::CreateProject(m_dir.Path(), name);
        file.Init(ProjectIO::UINT8, ProjectIO::Channels(1), glm::ivec3(edge), 1, 0);
        Raster block = Raster::ConstructEmpty(RasterTypes::Compose(ProjectIO::UINT8, 1), glm::ivec3(edge));
        std::fill(block.GetData(), block.GetData() + block.GetDataSize(), value);
        MemoryReservation reservation = file.GetReserver().Reserve(block.GetDataSize() * 2 + 1024);
        EXPECT_TRUE(file.AddBlock(block, 0, 0, reservation, false));
        file.FinilizeConversion();
        file.SetVoxelSize(glm::vec3(1.0f));
        file.Close();
    }

    // The project of that name in the test's folder, opened for the host (not yet the
    // Core's project).
    VoxelProject* OpenWrittenProject(IProjectHost& host, const std::string& name = "cube")
    {
        auto* project = new VoxelProject(&host, false);
        project->Init();
        EXPECT_TRUE(project->OpenProjectFile((m_dir / name).string().c_str(), false, true));
        return project;
    }

    // The cube written and opened as the Core's project, placed as given.
    VoxelProject* OpenCube(glm::vec3 translation, float scale, int edge = 16)
    {
        WriteCube(edge);
        VoxelProject* project = OpenWrittenProject(m_cubeHost);
        project->GetTransformation()->SetTranslation(translation);
        project->GetTransformation()->SetScale(scale);
        m_core->SetProject(project);
        return project;
    }

    StandAloneHost m_cubeHost;
    std::unique_ptr<Core> m_core;
    std::shared_ptr<Toolchain> m_toolchain;
    FakePlayback m_playback;
    FakeSession m_session;
    std::shared_ptr<ScriptedVRDevice> m_device;
    std::shared_ptr<ScriptedController> m_left;
    std::shared_ptr<ScriptedController> m_right;
};
} // namespace ZvTest
