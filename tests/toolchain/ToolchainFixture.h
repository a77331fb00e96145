#pragma once

#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/ScriptedVRDevice.h"
#include "support/TempDir.h"
#include "toolchain/Tool.h"
#include "toolchain/ToolComponentCreator.h"
#include "toolchain/Toolchain.h"
#include "toolchain/components/DefaultToolScene.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZvTest
{
// What the test components saw, in order, across all tools.
struct ToolchainRecord
{
    struct Entry
    {
        std::string tool;
        bool hand;
        std::string what;
    };
    std::vector<Entry> entries;

    std::vector<std::string> Of(const std::string& what) const
    {
        std::vector<std::string> tools;
        for (const Entry& entry : entries)
            if (entry.what == what)
                tools.push_back(entry.tool + (entry.hand ? "/1" : "/0"));
        return tools;
    }

    static ToolchainRecord& Get()
    {
        static ToolchainRecord record;
        return record;
    }
};

// A scene that loads no model and records each drawing with the pose of the
// controller it was drawn for.
class RecordingScene : public DefaultToolScene
{
public:
    using DefaultToolScene::DefaultToolScene;

    void LoadControllerModel(bool) override {}
    void Draw(RenderQueue&, const TQ::Camera&) override
    {
        ToolchainRecord::Get().entries.push_back({GetTool()->GetName(), GetTool()->GetHandFlag(), "draw"});
        const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
        drawnAt = controller ? controller->GetPosition() : glm::vec3(-1.0f);
    }

    glm::vec3 drawnAt{0.0f};
};

// Records the events and updates it is given; consumes nothing.
class EventRecorder : public ToolComponent
{
public:
    using ToolComponent::ToolComponent;

    bool ButtonPressed(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, TQ::VR::IController::Button button) override
    {
        return Record("pressed " + std::to_string(int(button)));
    }
    bool ButtonReleased(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, TQ::VR::IController::Button button) override
    {
        return Record("released " + std::to_string(int(button)));
    }
    bool ButtonTouched(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, TQ::VR::IController::Button button) override
    {
        return Record("touched " + std::to_string(int(button)));
    }
    bool ButtonUntouched(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, TQ::VR::IController::Button button) override
    {
        return Record("untouched " + std::to_string(int(button)));
    }
    void Update(float) override { Record("update"); }

private:
    bool Record(const std::string& what)
    {
        ToolchainRecord::Get().entries.push_back({GetTool()->GetName(), GetTool()->GetHandFlag(), what});
        return false;
    }
};

// Marks its tool as one the current project cannot use.
class RestrictedMarker : public ToolComponent
{
public:
    using ToolComponent::ToolComponent;
    bool IsRestricted() const override { return true; }
};

// The menus' SelectTool as it stands until the tool bars take it over: it makes the
// tool current, and remembers the call.
class RecordingSelection : public IToolSelection
{
public:
    void SelectTool(bool hand, const std::string& name) override
    {
        calls.push_back(std::string(hand ? "1 " : "0 ") + name);
        if (hand)
            toolchain->SetSecondaryTool(name);
        else
            toolchain->SetPrimaryTool(name);
    }

    Toolchain* toolchain = nullptr;
    std::vector<std::string> calls;
};

// The session as the test sets it up; every update sent is recorded.
class FakeSession : public IToolchainSession
{
public:
    struct User
    {
        glm::mat4 hands[2] = {glm::mat4(1.0f), glm::mat4(1.0f)};
        glm::mat4 head{1.0f};
        int hardware = 0;
        float cutplaneOffset = 0.0f;
    };

    bool IsActiveState() const override { return active; }
    int GetState() const override { return state; }
    int GetUserId() const override { return userId; }
    uint32_t GetClientSlots() const override { return clientSlots; }
    bool IsMirrorModeEnabled() const override { return mirror; }
    glm::vec3 GetSeatingCentre() const override { return seatingCentre; }
    glm::mat4 ComputeSeatTransformForTool(const glm::mat4& hand, int, int) const override { return seat * hand; }
    void UpdateToolNames(const std::string& hand0, const std::string& hand1) override
    {
        sent.push_back("names " + hand0 + " " + hand1);
    }
    void UpdateHardwareType(uint8_t type) override { sent.push_back("hardware " + std::to_string(type)); }
    void UpdateCutplaneAngleOffset(float offset) override { sent.push_back("offset " + std::to_string(offset)); }
    void UpdateHandleTransforms(const glm::mat4& hand0, const glm::mat4& hand1) override
    {
        sent.push_back("hands");
        sentHands[0] = hand0;
        sentHands[1] = hand1;
    }
    void UpdateRadialMenuOpen(bool hand1, bool open) override
    {
        sent.push_back(std::string(hand1 ? "radial open 1 " : "radial open 0 ") + (open ? "1" : "0"));
    }
    void UpdateRadialSelection(bool hand1, uint8_t direction) override
    {
        sent.push_back(std::string(hand1 ? "radial selection 1 " : "radial selection 0 ") + std::to_string(direction));
    }
    void UpdateUseHighestTagOpacity(bool on) override { sent.push_back(std::string("highest ") + (on ? "1" : "0")); }
    std::vector<std::string> GetToolNames(bool hand) const override { return toolNames[hand ? 1 : 0]; }
    glm::mat4 GetHandleTransform(int user, bool hand) const override { return users[size_t(user)].hands[hand ? 1 : 0]; }
    glm::mat4 GetHeadTransform(int user) const override { return users[size_t(user)].head; }
    int GetHardwareType(int user) const override { return users[size_t(user)].hardware; }
    float GetCutplaneAngleOffset(int user) const override { return users[size_t(user)].cutplaneOffset; }

    bool active = true;
    int state = kConnected;
    int userId = 0;
    uint32_t clientSlots = 0;
    bool mirror = false;
    glm::vec3 seatingCentre{0.0f};
    glm::mat4 seat{1.0f};
    std::vector<std::string> toolNames[2];
    User users[32];
    std::vector<std::string> sent;
    glm::mat4 sentHands[2] = {glm::mat4(0.0f), glm::mat4(0.0f)};
};

class FakePlayback : public IToolchainPlayback
{
public:
    int GetNarrationState() const override { return narration; }
    bool IsKeyFrameCapturing() const override { return capturing; }
    void SetPlayIntroSequence(bool play) override { introCalls.push_back(play); }
    void PauseNarration() override { ++pauses; }
    void RecordWorldStateKeyFrame() override { ++keyFramesRecorded; }

    int narration = 0;
    bool capturing = false;
    std::vector<bool> introCalls;
    int pauses = 0;
    int keyFramesRecorded = 0;
};

class FakeWrist : public IToolchainWrist
{
public:
    void PlaceOnWrist(const glm::mat4& wrist) override { placed.push_back(wrist); }
    std::vector<glm::mat4> placed;
};

class FakeUsage : public IToolUsageReporter
{
public:
    void UpdateLogTime(const std::string& key, float) override { keys.push_back(key); }
    std::vector<std::string> keys;
};

// A tool list of test components in a resource folder of its own; every tool has the
// recording scene, the hand devices and the event recorder.
class ToolchainListFolder
{
public:
    static void Register()
    {
        RegisterToolchainClass<RecordingScene>("RecordingScene");
        RegisterToolchainClass<EventRecorder>("EventRecorder");
        RegisterToolchainClass<RestrictedMarker>("RestrictedMarker");
    }

    static std::string Entry(const std::string& name, const std::string& displayName, int order,
                             const std::string& extra = "")
    {
        return "<tool name=\"" + name + "\" displayName=\"" + displayName + "\" order=\"" + std::to_string(order) +
               "\"><component class=\"DefaultToolDevices\"/><component class=\"RecordingScene\"/>"
               "<component class=\"EventRecorder\"/>" +
               extra + "</tool>";
    }

    static std::string DefaultList()
    {
        return "<tools>" + Entry("None", "Empty hand", 0) + Entry("transformTool", "Move", 1) +
               Entry("CutplaneTool", "Cut plane", 2) +
               Entry("MeasureTool", "Measure", 3, "<component class=\"RestrictedMarker\"/>") +
               Entry("KeyFrameTool", "KeyFrame Tool", 4) + "</tools>";
    }

    ToolchainListFolder() { TQ::FileSystem::AddResourcesSearchPath(m_dir.Path().string()); }
    void Write(const std::string& list) { WriteFile(m_dir.Path() / "Toolchain.xml", list); }

private:
    TempDir m_dir;
};
} // namespace ZvTest
