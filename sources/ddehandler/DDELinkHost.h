#pragma once

#include "network/ServerInfo.h"

#include <string>

// The recorder of the user's microphone, which a room join stops first.
class IAudioRecording
{
public:
    virtual ~IAudioRecording() = default;
    virtual bool IsRecording() = 0;
    virtual void StopRecording() = 0;
};

// What a received access code drives: the narration, the audio recorder and the
// multiplayer client. All of it is called on the frame thread; a manager the
// application lacks answers as if idle.
class IDDELinkHost
{
public:
    virtual ~IDDELinkHost() = default;

    virtual bool IsNarrationPlaying() = 0;
    virtual void StopNarrationPlaying() = 0;
    virtual bool IsNarrationRecording() = 0;
    virtual void StopNarrationRecording() = 0;
    // Null while the application has no audio recorder.
    virtual IAudioRecording* GetAudioRecording() = 0;

    // The client's state: 0 idle, 2 connected; -1 without a client.
    virtual int GetClientState() = 0;
    virtual void DisconnectClient() = 0;
    virtual void DeinitClient() = 0;
    virtual void InitClient() = 0;
    virtual void ConnectClient(const ServerInfo& server, const std::string& accessCode) = 0;
    // The server of the connected client's session; an empty record without one.
    virtual ServerInfo GetClientServer() = 0;
    // How the client's last join stands: under way, in the room (the server gave the
    // client a slot), or ended outside it, and why.
    enum class JoinProgress
    {
        Pending,
        Joined,
        NoAnswer,
        Full,
        NotAdmitted,
        // The client left or was sent elsewhere before the room let it in.
        Ended,
    };
    // A host without a client of its own joins at once.
    virtual JoinProgress GetJoinProgress() { return JoinProgress::Joined; }
    // The name of the project open in the window, which a join closes; empty for none.
    virtual std::string GetOpenProjectName() { return std::string(); }
    // Shows a line where the user looks: the window's head-up display. Nothing
    // without one.
    virtual void ShowMessage(const std::string& /*text*/) {}
};
