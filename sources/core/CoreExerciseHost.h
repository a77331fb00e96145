#pragma once

#include "learningmodules/IExerciseHost.h"

class Core;

// The exercises' and the runner's way to Core's managers: the head-up display, the
// VR selector, the menus and the virtual display, the room's objects and the current
// project. A manager that Core does not have answers null or a neutral value.
class CoreExerciseHost : public IExerciseHost
{
public:
    explicit CoreExerciseHost(Core& core) : m_core(core) {}

    void ShowMessage(const std::string& text, int milliseconds, float scale, const glm::vec3& offset) override;
    int GetHeadsetState() const override;
    bool ShouldUseVirtualDisplay() const override;
    std::string GetControllerModelName(bool second) const override;

    TQ::EventManager* GetEventManager() const override;
    MultipleChoiceMenuState* PushMultipleChoiceState() override;
    void PopMenuState() override;
    void ResetVirtualDisplayPosition() override;
    void SetVirtualDisplayViewVisible(int view, bool visible) override;

    ObjectScene* GetObjectScene() const override;
    ILabelTextureFactory* GetLabelTextureFactory() const override;
    FlipMenuSphere* GetInstancedSpheres() const override;
    GeometryRenderer* GetGeometryRenderer() const override;
    glm::vec3 GetHeadPosition() const override;
    glm::mat4 GetWorldMatrix() const override;

    bool GetSelectedMeshName(std::string& name) const override;

private:
    Core& m_core;
};
