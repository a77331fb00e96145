#pragma once

#include "core/CoreAudioRecording.h"
#include "ddehandler/DDELinkHost.h"

class Core;

// The managers of Core that a received access code drives.
class CoreLinkHost : public IDDELinkHost
{
public:
    explicit CoreLinkHost(Core& core) : m_core(core), m_recording(core) {}

    bool IsNarrationPlaying() override;
    void StopNarrationPlaying() override;
    bool IsNarrationRecording() override;
    void StopNarrationRecording() override;
    IAudioRecording* GetAudioRecording() override;

    int GetClientState() override;
    void DisconnectClient() override;
    void DeinitClient() override;
    void InitClient() override;
    void ConnectClient(const ServerInfo& server, const std::string& accessCode) override;
    ServerInfo GetClientServer() override;
    JoinProgress GetJoinProgress() override;
    std::string GetOpenProjectName() override;
    void ShowMessage(const std::string& text) override;

private:
    Core& m_core;
    CoreAudioRecording m_recording;
};
