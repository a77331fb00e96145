#pragma once

// Masks grow only for a headset user on their own: not while joined to a session
// (client state 2), and not while a narration plays (2) or is paused (3).
inline bool MaskDilationAllowed(bool headset, int clientState, int narrationState)
{
    constexpr int kClientConnected = 2;
    constexpr int kNarrationPlaying = 2;
    constexpr int kNarrationPaused = 3;
    return headset && clientState != kClientConnected && narrationState != kNarrationPlaying &&
           narrationState != kNarrationPaused;
}
