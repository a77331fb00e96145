#pragma once

#include "ddehandler/DDELinkHost.h"
#include "network/ServerInfo.h"

#include <string>

class CardRecord;

namespace Json
{
class Value;
}

// Managers that the commands drive and that the application may lack. Each is
// handed out by ICommandHost as a pointer, null where the running application has
// none; a command that needs a missing one says so in its reply.

// The presentations on disk.
class IPresentationLibrary
{
public:
    virtual ~IPresentationLibrary() = default;
    // Whether the library lists the file name; any thread.
    virtual bool HasFile(const std::string& fileName) = 0;
};

// Plays presentations and records them to video; frame thread.
class IPresentationPlayer
{
public:
    virtual ~IPresentationPlayer() = default;
    // 0 while nothing plays.
    virtual int GetState() = 0;
    virtual void StopPlaying(bool pendingPlay) = 0;
    virtual bool PlayPresentation(const std::string& name, int startStep) = 0;
    virtual void RecordVideo(const std::string& name) = 0;
};

// The narration that accompanies a presentation; frame thread.
class INarrationPlayer
{
public:
    virtual ~INarrationPlayer() = default;
    virtual void StopPlaying() = 0;
};

// The capture of frames to a video.
class ICaptureManager
{
public:
    virtual ~ICaptureManager() = default;
    // Whether a capture runs: a snapshot that any thread may read.
    virtual bool IsCapturing() = 0;
    // Ends the running capture; frame thread.
    virtual void EndCapture() = 0;
};

// Bursts of confetti in the room; frame thread.
class IConfettiShooter
{
public:
    virtual ~IConfettiShooter() = default;
    virtual void ShootConfetti() = 0;
};

// Messages on the head-up display; frame thread.
class IHeadUpDisplay
{
public:
    virtual ~IHeadUpDisplay() = default;
    virtual void ShowMessage(const std::string& text, int milliseconds) = 0;
};

// The backend's directory of private rooms; blocks the calling thread.
class IPrivateRoomDirectory
{
public:
    virtual ~IPrivateRoomDirectory() = default;
    // The room's server; its name is "DNE" when no room has the access code.
    virtual ServerInfo FindPrivateRoom(const std::string& accessCode) = 0;
};

// The multiplayer client; frame thread.
class IMultiplayerSession
{
public:
    virtual ~IMultiplayerSession() = default;
    // 0 while idle.
    virtual int GetState() = 0;
    virtual void Disconnect() = 0;
    virtual void Deinit() = 0;
    virtual void Init() = 0;
    virtual void Connect(const ServerInfo& server, const std::string& accessCode) = 0;
};

// Logging in with a token the user's account service issued; frame thread. Tokens
// are never logged.
class ITokenLogIn
{
public:
    virtual ~ITokenLogIn() = default;
    // 0 on success.
    virtual int LogInWithToken(const std::string& userToken, const std::string& userId) = 0;
    virtual void SetAdminID(const std::string& adminID) = 0;
};

// What the local channel's commands reach of the application. Unless a method says
// otherwise it is called on the frame thread.
class ICommandHost
{
public:
    virtual ~ICommandHost() = default;

    // Whether a frame thread drains the task manager's completions and jobs; any
    // thread.
    virtual bool HasFrameThread() = 0;
    // Any thread.
    virtual bool HasLibraryEntry(const std::string& name) = 0;
    // The current project's name, empty without one; any thread.
    virtual std::string GetCurrentProjectName() = 0;
    // Opens the card's projects on the frame thread; false when the application has
    // nothing that restores cards. Any thread.
    virtual bool RestoreCard(const CardRecord& card, const std::string& attachedProject) = 0;

    // Stores a dense project in the machine's project list and saves the list.
    virtual void AddLibraryEntry(const std::string& name, const std::string& path, const std::string& dataType) = 0;
    virtual void RefreshProjectList() = 0;
    virtual void RefreshPresentationList() = 0;
    virtual bool IsMainMenuOnTop() = 0;
    // Delivers a GUI action with an empty argument to the menus' receivers.
    virtual void SendGUIAction(const std::string& action) = 0;
    virtual void CloseProjectsAndResetMenus() = 0;
    virtual bool HasCurrentProject() = 0;
    // The current project's render settings; both false without a current project.
    virtual bool GetRenderSettings(Json::Value& settings) = 0;
    virtual bool SetRenderSettings(const Json::Value& settings) = 0;
    // The text broken into lines of at most the width in pixels, in the named style.
    virtual std::string WrapText(const std::string& text, int width, const std::string& style) = 0;
    // Whether a host has said how to close the application.
    virtual bool CanCloseApplication() = 0;
    // Asks the host to close the application.
    virtual void CloseApplication() = 0;

    // Null where the application has none.
    virtual IPresentationLibrary* GetPresentationLibrary() = 0;
    virtual IPresentationPlayer* GetPresentationPlayer() = 0;
    virtual INarrationPlayer* GetNarrationPlayer() = 0;
    virtual ICaptureManager* GetCaptureManager() = 0;
    virtual IConfettiShooter* GetConfettiShooter() = 0;
    virtual IHeadUpDisplay* GetHeadUpDisplay() = 0;
    virtual IPrivateRoomDirectory* GetPrivateRoomDirectory() = 0;
    virtual IMultiplayerSession* GetMultiplayerSession() = 0;
    virtual ITokenLogIn* GetTokenLogIn() = 0;
    // The microphone's MP3 recorder, which a room join stops first.
    virtual IAudioRecording* GetAudioRecording() = 0;
};
