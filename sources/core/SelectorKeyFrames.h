#pragma once

#include "keyframes/KeyFrameManager.h"
#include "vrselector/VRSelectorServices.h"

// The VR selector's view of the key-frame manager.
class SelectorKeyFrames : public ISelectorKeyFrames
{
public:
    explicit SelectorKeyFrames(KeyFrameManager& manager) : m_manager(manager) {}

    bool GetPlayIntroSequence() const override { return m_manager.GetPlayIntroSequence(); }
    void SetPlayIntroSequence(bool play) override { m_manager.SetPlayIntroSequence(play); }
    void ResetCameraToStart() override { m_manager.ResetCameraTransformation(); }
    bool GetIsCapturing() const override { return m_manager.GetIsCapturing(); }

private:
    KeyFrameManager& m_manager;
};
