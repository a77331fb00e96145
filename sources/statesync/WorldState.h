#pragma once

#include "statesync/DynamicStateBlock.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <string>

namespace StateSync
{
// Everything the participants of a session share. The fixed and audio records
// are raw bytes read and written through their memory files' pointers; the
// variable-size values live in the dynamic block. Copies share the fixed record,
// the audio record and the supplemental image, and copy the dynamic block.
class WorldState
{
public:
    WorldState();
    WorldState(const WorldState& other) = default;
    WorldState& operator=(const WorldState& other) = default;

    // Rebuilds every member with its defaults. Copies that shared the previous
    // records keep them.
    void Initialise();
    // The names by which the key frames and the application ask for the same.
    void Reset() { Initialise(); }
    void Init() { Initialise(); }

    // The fixed record's bytes (GlobalState layout).
    char* GetGlobalBytes() { return m_globalState.GetPointer(); }
    const char* GetGlobalBytes() const { return m_globalState.GetPointerConst(); }
    // The audio record's bytes (32 UserAudioSlot and a trailing i32).
    char* GetUserAudioBytes() { return m_userAudio.GetPointer(); }

    TQ::FileHandle m_globalState;
    TQ::FileHandle m_userAudio;
    std::string m_supplementalImageName;
    TQ::FileHandle m_supplementalImage;
    DynamicStateBlock m_dynamicState;
    bool m_hasChanged = false;
};
} // namespace StateSync
