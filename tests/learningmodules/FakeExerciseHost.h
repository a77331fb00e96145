#pragma once

#include "learningmodules/IExerciseHost.h"
#include "learningmodules/IExerciseToolchain.h"
#include "menustates/MultipleChoiceMenuState.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqvr/IController.h"

#include <memory>
#include <string>
#include <vector>

namespace ZvTest
{
// Records what the exercises show and answers with the headset, menus and project
// that a test sets up. The scene-drawing parts are absent.
class FakeExerciseHost : public IExerciseHost
{
public:
    struct Message
    {
        std::string text;
        int milliseconds = 0;
        float scale = 0.0f;
        glm::vec3 offset{0.0f};
    };

    void ShowMessage(const std::string& text, int milliseconds, float scale, const glm::vec3& offset) override
    {
        messages.push_back({text, milliseconds, scale, offset});
    }
    int GetHeadsetState() const override { return headsetState; }
    bool ShouldUseVirtualDisplay() const override
    {
        return headsetState == kHeadsetOculus || headsetState == kHeadsetOpenVR;
    }
    std::string GetControllerModelName(bool second) const override { return modelNames[second ? 1 : 0]; }

    TQ::EventManager* GetEventManager() const override { return events.get(); }
    MultipleChoiceMenuState* PushMultipleChoiceState() override
    {
        menus.push_back(std::make_unique<MultipleChoiceMenuState>(nullptr));
        return menus.back().get();
    }
    void PopMenuState() override
    {
        if (!menus.empty())
            menus.pop_back();
        ++pops;
    }
    void ResetVirtualDisplayPosition() override { ++displayResets; }
    void SetVirtualDisplayViewVisible(int view, bool visible) override { viewChanges.push_back({view, visible}); }

    ObjectScene* GetObjectScene() const override { return scene; }
    ILabelTextureFactory* GetLabelTextureFactory() const override { return nullptr; }
    FlipMenuSphere* GetInstancedSpheres() const override { return nullptr; }
    GeometryRenderer* GetGeometryRenderer() const override { return nullptr; }
    glm::vec3 GetHeadPosition() const override { return headPosition; }
    glm::mat4 GetWorldMatrix() const override { return worldMatrix; }

    bool GetSelectedMeshName(std::string& name) const override
    {
        if (!hasSelectedMesh)
            return false;
        name = selectedMesh;
        return true;
    }

    const Message& LastMessage() const
    {
        static const Message none{"<no message>"};
        return messages.empty() ? none : messages.back();
    }

    int headsetState = kHeadsetOpenVR;
    std::string modelNames[2];
    std::unique_ptr<TQ::EventManager> events = std::make_unique<TQ::EventManager>();
    std::vector<std::unique_ptr<MultipleChoiceMenuState>> menus;
    int pops = 0;
    int displayResets = 0;
    std::vector<std::pair<int, bool>> viewChanges;
    ObjectScene* scene = nullptr;
    glm::vec3 headPosition{0.0f};
    glm::mat4 worldMatrix{1.0f};
    bool hasSelectedMesh = false;
    std::string selectedMesh;
    std::vector<Message> messages;
};

// The tools in the two hands, as a test puts them there.
class FakeToolchain : public IExerciseToolchain
{
public:
    const std::string& GetPrimaryToolName() const override { return hand0; }
    const std::string& GetSecondaryToolName() const override { return hand1; }

    std::string hand0;
    std::string hand1;
};

// A controller whose buttons a test holds down.
class HeldButtonsController : public TQ::VR::IController
{
public:
    explicit HeldButtonsController(bool secondHand = false) : IController("held buttons", secondHand ? 1 : 0)
    {
        SetIsRightHand(secondHand);
    }

    const std::vector<glm::vec2>& GetAxes() const override { return m_axes; }
    const std::vector<int32_t>& GetButtonStates() const override { return states; }
    void SetVibration(float, int) override {}

    void Hold(std::initializer_list<Button> buttons)
    {
        for (Button button : buttons)
            states[static_cast<size_t>(button)] = kTouched | kPressed;
    }
    void Touch(Button button) { states[static_cast<size_t>(button)] = kTouched; }

    std::vector<int32_t> states = std::vector<int32_t>(5, 0);

private:
    std::vector<glm::vec2> m_axes;
};
} // namespace ZvTest
