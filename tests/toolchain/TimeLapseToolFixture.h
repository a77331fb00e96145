#pragma once

#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "datalibraries/LibraryFolderFixture.h"
#include "projects/ITransformation.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "support/ScriptedVRDevice.h"
#include "toolchain/Tool.h"
#include "toolchain/ToolchainFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace ZvTest
{
// A voxel project of a chosen number of time frames that is never initialised, so
// no graphics context is needed; every frame it loads has arrived at once.
class FramesProject : public VoxelProject
{
public:
    explicit FramesProject(int frames) : VoxelProject(nullptr, false), m_frames(frames)
    {
        SetTransformation(std::make_unique<UserCoordinateFrameTransformation>());
    }
    int GetFrameCount() const override { return m_frames; }
    int GetCountOfMissingBlock() const override { return 0; }

    // Loads the frame and lets it arrive.
    void Show(int frame)
    {
        LoadFrame(frame, false);
        GetPlayback().NoteLoaded();
    }
    glm::vec3 ToLocal(const glm::vec3& world) const { return GetTransformation()->TransformPointToLocal(world); }
    glm::vec3 ToWorld(const glm::vec3& local) const { return GetTransformation()->TransformPointToWorld(local); }

private:
    int m_frames;
};

// Core without graphics, one tool in hand 1 with a scripted controller, and a
// project of time frames on demand.
class TimeLapseToolTest : public LibraryFolderTest
{
protected:
    // The annotation colour both tools are tried with.
    static constexpr int kBlue = 5;

    void SetUp() override
    {
        LibraryFolderTest::SetUp();
        ConfigManager::SetBoolVariable("demoMode", false);
        ConfigManager::SetFloatVariable("radiusMultiplier", 1.0f);
        m_core = std::make_unique<Core>(glm::ivec2(96, 96), false);
        m_tool = std::make_shared<Tool>(m_core.get(), "TimeLapseTool");
        m_tool->SetHandFlag(true);
        m_controller->SetIsRightHand(true);
        m_controller->SetPose(glm::vec3(0.0f, 0.0f, 0.2f), glm::mat4(1.0f));
        m_controller->SetAxis(1, glm::vec2(0.0f));
        m_tool->SetController(m_controller);
    }
    void TearDown() override
    {
        m_tool.reset();
        m_core.reset();
        ToolchainRecord::Get().entries.clear();
        LibraryFolderTest::TearDown();
    }

    FramesProject* OpenProject(int frames)
    {
        auto* project = new FramesProject(frames);
        m_core->SetProject(project);
        return project;
    }

    // The tip of the controller, 7 cm ahead along its -z axis, put where the
    // project-local point lies.
    void MoveTipTo(const FramesProject& project, const glm::vec3& local)
    {
        m_controller->SetPose(project.ToWorld(local) + glm::vec3(0.0f, 0.0f, 0.07f), glm::mat4(1.0f));
    }

    std::vector<float> Pulses() const
    {
        std::vector<float> strengths;
        for (const auto& v : m_controller->vibrations)
            strengths.push_back(v.strength);
        return strengths;
    }

    std::unique_ptr<Core> m_core;
    std::shared_ptr<Tool> m_tool;
    std::shared_ptr<ScriptedController> m_controller = std::make_shared<ScriptedController>("hand", 0);
};
} // namespace ZvTest
