#pragma once

#include "toolchain/ToolComponent.h"

#include <array>
#include <cstdint>
#include <memory>

class KeyFrameManager;

// The time moved by a step; a time the count cannot hold leaves it where it was.
int32_t OffsetKeyFrameTime(int32_t time, int32_t step);

namespace TQ
{
class Texture;
}

// The logic of the key-frame tool: the trigger records the shared world state as a
// key frame at the time cursor; the radial menu's Right and Left move the cursor
// while they are highlighted (100 ms per 0.05 s), Down records a key frame with the
// previous key frame's camera and Up switches the key frames on and off. In move
// mode the key frame under the cursor travels with it. Frame thread only.
class KeyFrameToolLogic : public ToolComponent
{
public:
    // The cursor moves one step per this many seconds while a direction is held.
    static constexpr float kScrubInterval = 0.05f;
    static constexpr int32_t kStepMs = 100;
    // The world-state track holds the user's key frames.
    static constexpr int32_t kUserTrack = 1;

    explicit KeyFrameToolLogic(Tool* tool);
    ~KeyFrameToolLogic() override;

    // The trigger records; it and every other button pass while a video is
    // recorded or no project is open.
    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }

    // Records a key frame that takes the camera of the key frame before it.
    void CopyPreviousKeyFrame();

    bool GetMoveMode() const { return m_moveMode; }
    void SetMoveMode(bool on) { m_moveMode = on; }
    bool IsMovingForward() const { return m_movingForward; }
    bool IsMovingBack() const { return m_movingBack; }
    float GetScrubTime() const { return m_scrubTime; }

    // The step of one update: the whole 0.05 s intervals gathered in the scrub time
    // (which keeps the rest), 100 ms each, forward or back; 0 when neither is held.
    static int32_t ScrubStep(bool forward, bool back, float& scrubTime);

private:
    KeyFrameManager* Manager() const;
    // Whether a key frame may be recorded now: a project is open and no video runs.
    bool CanRecord() const;
    // Shares the projects' settings and clears the shared spin.
    void PrepareWorldState();
    void RecordKeyFrame();
    void ShowFramesButton(bool active);
    void RefreshMenu();

    bool m_moveMode = false;
    bool m_movingForward = false;
    bool m_movingBack = false;
    bool m_framesShown = false;
    float m_scrubTime = 0.0f;
    // "show.pvr", "hide.pvr", "next_icon.pvr", "previous_icon.pvr", "captureButton.pvr".
    std::array<std::shared_ptr<TQ::Texture>, 5> m_icons;
};
