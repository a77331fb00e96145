#pragma once

#include "ddehandler/DDELinkHost.h"

class Core;

// Core's MP3 recorder as a room join sees it: a join stops a running recording
// before it connects.
class CoreAudioRecording : public IAudioRecording
{
public:
    explicit CoreAudioRecording(Core& core) : m_core(core) {}

    bool IsRecording() override;
    void StopRecording() override;

private:
    Core& m_core;
};
