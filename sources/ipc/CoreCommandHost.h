#pragma once

#include "core/CoreAudioRecording.h"
#include "ipc/CommandHost.h"

#include <memory>

class Core;
class ProjectNameSnapshot;

// The commands' host in the running application: every answer comes from Core's
// managers. Managers that Core does not hold are answered as missing.
class CoreCommandHost : public ICommandHost
{
public:
    explicit CoreCommandHost(Core& core);

    bool HasFrameThread() override;
    bool HasLibraryEntry(const std::string& name) override;
    std::string GetCurrentProjectName() override;
    bool RestoreCard(const CardRecord& card, const std::string& attachedProject) override;

    void AddLibraryEntry(const std::string& name, const std::string& path, const std::string& dataType) override;
    void RefreshProjectList() override;
    void RefreshPresentationList() override;
    bool IsMainMenuOnTop() override;
    void SendGUIAction(const std::string& action) override;
    void CloseProjectsAndResetMenus() override;
    bool HasCurrentProject() override;
    bool GetRenderSettings(Json::Value& settings) override;
    bool SetRenderSettings(const Json::Value& settings) override;
    std::string WrapText(const std::string& text, int width, const std::string& style) override;
    bool CanCloseApplication() override;
    void CloseApplication() override;

    IPresentationLibrary* GetPresentationLibrary() override;
    IPresentationPlayer* GetPresentationPlayer() override;
    INarrationPlayer* GetNarrationPlayer() override;
    ICaptureManager* GetCaptureManager() override;
    IConfettiShooter* GetConfettiShooter() override;
    IHeadUpDisplay* GetHeadUpDisplay() override;
    IPrivateRoomDirectory* GetPrivateRoomDirectory() override;
    IMultiplayerSession* GetMultiplayerSession() override;
    ITokenLogIn* GetTokenLogIn() override;
    IAudioRecording* GetAudioRecording() override;

private:
    // Core's capture manager: a capture runs while it holds a receiver.
    class CaptureCommands : public ICaptureManager
    {
    public:
        explicit CaptureCommands(Core& core) : m_core(core) {}
        bool IsCapturing() override;
        // Asks the receiver to end its capture now.
        void EndCapture() override;

    private:
        Core& m_core;
    };

    // Core's presentation library.
    class PresentationLibraryCommands : public IPresentationLibrary
    {
    public:
        explicit PresentationLibraryCommands(Core& core) : m_core(core) {}
        bool HasFile(const std::string& fileName) override;

    private:
        Core& m_core;
    };

    // Core's presentation player.
    class PresentationCommands : public IPresentationPlayer
    {
    public:
        explicit PresentationCommands(Core& core) : m_core(core) {}
        int GetState() override;
        void StopPlaying(bool pendingPlay) override;
        bool PlayPresentation(const std::string& name, int startIndex) override;
        void RecordVideo(const std::string& name) override;

    private:
        Core& m_core;
    };

    // Core's narration player.
    class NarrationCommands : public INarrationPlayer
    {
    public:
        explicit NarrationCommands(Core& core) : m_core(core) {}
        void StopPlaying() override;

    private:
        Core& m_core;
    };

    // The user authenticator's token log-in.
    class AuthenticatorLogIn : public ITokenLogIn
    {
    public:
        explicit AuthenticatorLogIn(Core& core) : m_core(core) {}
        int LogInWithToken(const std::string& userToken, const std::string& userId) override;
        void SetAdminID(const std::string& adminID) override;

    private:
        Core& m_core;
    };

    // Core's multiplayer client.
    class ClientSession : public IMultiplayerSession
    {
    public:
        explicit ClientSession(Core& core) : m_core(core) {}
        int GetState() override;
        void Disconnect() override;
        void Deinit() override;
        void Init() override;
        void Connect(const ServerInfo& server, const std::string& accessCode) override;

    private:
        Core& m_core;
    };

    // Core's head-up display.
    class CoreHeadUpDisplay : public IHeadUpDisplay
    {
    public:
        explicit CoreHeadUpDisplay(Core& core) : m_core(core) {}
        void ShowMessage(const std::string& text, int milliseconds) override;

    private:
        Core& m_core;
    };

    // Core's confetti manager fires its ring.
    class CoreConfetti : public IConfettiShooter
    {
    public:
        explicit CoreConfetti(Core& core) : m_core(core) {}
        void ShootConfetti() override;

    private:
        Core& m_core;
    };

    // The room service, asked through Core's relay.
    class RelayRoomDirectory : public IPrivateRoomDirectory
    {
    public:
        ServerInfo FindPrivateRoom(const std::string& accessCode) override;
    };

    Core& m_core;
    // Read by waits on background workers, which may end after Core has gone.
    std::shared_ptr<const ProjectNameSnapshot> m_projectName;
    AuthenticatorLogIn m_logIn;
    RelayRoomDirectory m_rooms;
    CaptureCommands m_capture;
    NarrationCommands m_narration;
    PresentationLibraryCommands m_presentationLibrary;
    PresentationCommands m_presentations;
    ClientSession m_session;
    CoreHeadUpDisplay m_hud;
    CoreConfetti m_confetti;
    CoreAudioRecording m_audioRecording;
};
