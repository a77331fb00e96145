#pragma once

#include "ddehandler/DDELinkHost.h"

class Core;

// The managers of Core that a received access code drives.
class CoreLinkHost : public IDDELinkHost
{
public:
    explicit CoreLinkHost(Core& core) : m_core(core) {}

    bool IsNarrationPlaying() override;
    void StopNarrationPlaying() override;
    bool IsNarrationRecording() override;
    void StopNarrationRecording() override;
    // The application has no audio recorder yet (AudioRecorder): nothing records.
    IAudioRecording* GetAudioRecording() override { return nullptr; }

    int GetClientState() override;
    void DisconnectClient() override;
    void DeinitClient() override;
    void InitClient() override;
    void ConnectClient(const ServerInfo& server, const std::string& accessCode) override;

private:
    Core& m_core;
};
