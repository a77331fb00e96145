#pragma once

#include "toolchain/components/dvidslicetool/IDVIDSliceToolHost.h"

class Core;
class DVIDGrabber;
class VoxelProject;

// The DVID slice tool's surroundings in the running application: the Core's main
// project and its grabber, the VR selector and the room's renderer. It keeps no
// project: each call looks it up again.
class CoreDVIDSliceToolHost final : public IDVIDSliceToolHost
{
public:
    static constexpr const char* kHintText = "Set DVID address to use this tool";

    explicit CoreDVIDSliceToolHost(Core* core) : m_core(core) {}

    bool HasMainProject() const override;
    ITransformation* GetTransformation() override;
    void SetCutPlane(const glm::vec4& plane) override;
    bool IsOpen() const override;
    bool IsSliceShown() const override;
    void SetSliceShown(bool shown) override;
    bool IsSliceAnchored() const override;
    void SetSliceAnchored(bool anchored) override;
    glm::vec3 GetSliceNormal() const override;
    void StepSlice(int steps) override;
    void RequestSlice(const DVIDSliceParams& slice) override;
    int GetVRSelectorState() const override;
    void DrawHint(const glm::vec3& position) override;

private:
    VoxelProject* Main() const;
    DVIDGrabber* Grabber() const;

    Core* m_core = nullptr;
};
