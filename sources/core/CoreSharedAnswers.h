#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

class Core;

// The answers that several host interfaces give alike, read from Core's managers
// when asked: the viewer, the session's client, the narration and presentation
// players, the key-frame capture, the shared mirror mode and the wrist menu. Every
// adapter asks here instead of keeping its own copy; each answer is neutral while
// Core lacks the manager behind it.
class CoreSharedAnswers
{
public:
    explicit CoreSharedAnswers(const Core& core) : m_core(core) {}

    // A headset is in use: the VR selector draws the scene for its eyes.
    bool IsHeadsetInUse() const;

    // The head and the room-to-world matrix of the tracked room.
    glm::vec3 GetHeadPosition() const;
    glm::mat4 GetWorldMatrix() const;

    // The multiplayer client: its state (0 without one), this user's slot (-1 outside
    // a session) and the bit field of the occupied slots.
    int GetClientState() const;
    int GetClientUserId() const;
    uint32_t GetClientSlots() const;
    bool IsMultiplayerConnected() const;

    // The narration player: 0 idle, 1 recording, 2 playing, 3 paused; and whether it
    // is restoring a recorded state.
    int GetNarrationState() const;
    bool GetNarrationRestoringState() const;

    // The presentation player's state (1 while it plays).
    int GetPresentationState() const;

    // Whether the key-frame manager captures frames.
    bool IsKeyFrameCapturing() const;

    // The session's mirror mode, from the live world state.
    bool GetMirrorMode() const;

    // The head pose of the session's first user; all zeros while it is not known.
    glm::mat4 GetFirstUserHeadTransform() const;

    // The wrist menu for a channel count, and its channels' check boxes after a colour changed.
    void SetupWristMenu(int channels, bool hide) const;
    void RefreshChannelColors() const;

    // A message on the head-up display.
    void ShowHudMessage(const std::string& text, int milliseconds) const;

private:
    const Core& m_core;
};
