#pragma once

#include "inworld/ConfirmationPrompt.h"
#include "inworld/DisplayViews.h"
#include "inworld/HudHost.h"

class Core;

// What the head-up display, the prompt and the exhibit-mode switch reach of the
// application, answered from Core's managers when they are asked.
class CoreInWorldHost : public IHudHost, public IPromptPresenter, public IDisplayViews
{
public:
    explicit CoreInWorldHost(Core& core) : m_core(core) {}

    uint64_t GetTimeMilliseconds() const override;
    bool IsHeadsetInUse() const override;
    bool IsMuted() const override;
    bool IsRecording() const override;
    double GetSessionSeconds() const override;
    bool IsMirrorModeEnabled() const override;
    bool GetScaleBarSource(HudScaleBarSource& source) const override;
    GeometryRenderer* GetGeometryRenderer() const override;
    const TQ::Camera* GetCamera() const override;
    const TQ::VRWorldTransform* GetVRWorldTransform() const override;
    ILabelTextureFactory* GetLabelTextureFactory() const override;

    void ShowPrompt(const std::string& text, const std::string& title, const std::string& firstLabel,
                    const std::string& secondLabel, const std::string& thirdLabel, const std::function<void()>& first,
                    const std::function<void()>& second, const std::function<void()>& third,
                    const std::shared_ptr<TQ::Texture>& icon) override;

    void SetViewVisible(int view, bool visible) override;

private:
    Core& m_core;
};
