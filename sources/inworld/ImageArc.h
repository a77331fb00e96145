#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <map>
#include <vector>

class ImageRender;

// Lays the panels of the image render's active layer out on an arc of slots about
// the frame's third axis and lets the user scroll it: grabbing a panel and swinging
// the hand around the arc's centre turns every slot by the swung angle, and a slot
// that leaves the arc's end brings the next panel in. The podium sets the arc's
// place every frame; the tool that holds a panel reports the hands. Frame thread only.
class ImageArc
{
public:
    explicit ImageArc(ImageRender& render);
    ~ImageArc();
    ImageArc(const ImageArc&) = delete;
    ImageArc& operator=(const ImageArc&) = delete;

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    void SetPosition(const glm::vec3& position) { m_position = position; }
    void SetFrame(const glm::mat4& frame) { m_frame = frame; }
    void SetRadius(float radius) { m_radius = radius; }
    // A negative count counts as none.
    void SetSlotCount(int count);
    // The slot angles back to the defaults.
    void ResetSlots();

    // The hand index of the controller that grabs a panel.
    void SetGrabHand(int hand);
    // Where the grabbing hand was when the grab began, in world coordinates.
    void BeginGrab(const glm::vec3& handPosition);
    // The world positions of the hands with index 0 and 1, every frame.
    void SetFirstHandPosition(const glm::vec3& position) { m_handPositions[0] = position; }
    void SetSecondHandPosition(const glm::vec3& position) { m_handPositions[1] = position; }
    void SetPrimaryControllerPosition(const glm::vec3& position) { SetFirstHandPosition(position); }
    void SetSecondaryControllerPosition(const glm::vec3& position) { SetSecondHandPosition(position); }
    void SetPressHand(int hand) { SetGrabHand(hand); }
    void SetPressPosition(const glm::vec3& handPosition) { BeginGrab(handPosition); }

    // Layout and scrolling of this frame.
    void Update(float dt);

    bool IsEnabled() const { return m_enabled; }
    int GetSlotCount() const { return m_slotCount; }
    const std::vector<float>& GetSlotAngles() const { return m_slotAngles; }
    // The index of the first panel on the arc for that layer; 0 for a layer not seen.
    int GetFirstIndex(int layer) const;
    float GetScrollAngle() const { return m_scrollAngle; }

private:
    // Degrees the grabbing hand swung about the arc's centre since the last frame.
    float SwungAngle(const glm::vec3& centre) const;

    ImageRender& m_render;
    float m_radius = 0.6f;
    std::map<int, int> m_firstIndex{{0, 0}, {1, 0}};
    int m_slotCount = 5;
    bool m_enabled = false;
    std::vector<float> m_slotAngles;
    glm::vec3 m_position{0.0f};
    glm::mat4 m_frame{1.0f};
    glm::vec3 m_grabPosition{0.0f};
    glm::vec3 m_handPositions[2] = {glm::vec3(0.0f), glm::vec3(0.0f)};
    int m_grabHand = 0;
    float m_scrollAngle = 0.0f;
};
