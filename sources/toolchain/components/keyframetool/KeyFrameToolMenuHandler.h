#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>

class GUIElement;
class GUITimeline;
class KeyFrameManager;
class KeyFrameToolLogic;

namespace TQ
{
class MaterialInstance;
}

// The key-frame tool's page: the timeline of the user's key frames with a marker per
// key frame and per rotation between key frames, the time cursor (pulsing between key
// frames), zoom, the hold of the key frame under the cursor, jumping, deleting,
// preview, the move switch, the rotation buttons and the video export. The markers
// are rebuilt whenever the key frames or the time change. Frame thread only; a pick
// on the timeline may arrive from the GUI dispatch and waits for the main-thread jobs.
class KeyFrameToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "KeyFrameToolMenu.xml";
    static constexpr const char* kRotationTemplateFile = "RotationKeyframeTemplate.xml";
    // A pick lands at most this far after the start of the last key frame.
    static constexpr int32_t kPickReachMs = 100000;

    explicit KeyFrameToolMenuHandler(Tool* tool);
    ~KeyFrameToolMenuHandler() override;

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void Update(float seconds) override;

    // Brings the markers, the cursor and every control in step with the key frames.
    void Refresh();
    // Rebuilds the markers when the timeline, this hand's refresh flag or force asks,
    // then gives the timeline the total time.
    void RebuildTimeline(int32_t totalMs, bool force);
    void SetZoom(float zoom, bool rightHand);
    // Moves the time (and in move mode the key frame under it) to a picked time.
    void SetTimeFromTimeline(int32_t ms);
    void AddEventMarker(int32_t start, int32_t hold, bool selected, int number);
    void AddRotationMarker(int32_t from, int32_t to);
    // Removes and deletes the child when it is a marker; anything else stays.
    static void RemoveMarker(GUIElement& timeline, GUIElement* child);

    // Where a key frame's marker lies on a timeline of the total: left and width in
    // percent, or a fixed width of 5 points for a key frame without hold.
    struct MarkerPlace
    {
        float left = 0.0f;
        float width = 0.0f;
        bool fixedWidth = false;
    };
    static MarkerPlace EventMarkerPlace(int32_t start, int32_t hold, int32_t totalMs);
    static constexpr float kFixedMarkerPoints = 5.0f;

    // The time a pick sets: whole 100 ms, at most 100 s after the last key frame's start
    // (-1 for none).
    static int32_t PickedTime(int32_t ms, int32_t lastStart);
    // The hold a slider value in seconds stores: whole 100 ms.
    static int32_t HoldFromSeconds(float seconds);
    // "x_pos", "x_neg", ... for the unit axes, "custom" for any other direction and
    // empty for none.
    static std::string AxisName(const glm::vec3& direction);

    GUITimeline* GetTimeline() const;
    const std::shared_ptr<TQ::MaterialInstance>& GetMarkerMaterial() const { return m_markerMaterial; }

private:
    GUIElement* Find(const char* name) const;
    KeyFrameManager* Manager() const;
    KeyFrameToolLogic* Logic() const;
    // This hand's element of the manager's refresh pair.
    bool IsMineDirty() const;
    void ClearMineDirty();
    void ApplyRotation(const TQ::BasicEvents::GUIAction& event);
    void ApplyHold(float seconds);
    void ToggleCapture();
    void AskToDelete(bool all);
    void ShowCursor(bool onKey);
    void ShowRotationButtons(bool onKey, bool rotating);
    void LoadRotationTemplate();

    // The answers of prompts and the timeline's picks run later; they act only while
    // this handler lives.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<GUIElement> m_rotationTemplate;
    std::shared_ptr<TQ::MaterialInstance> m_markerMaterial;
    // Which of the cursor's materials is on it: 0 none yet, 1 static, 2 pulsing.
    int m_cursorLook = 0;
    bool m_loggedBadRotation = false;
    bool m_loggedBadHold = false;
};
