#pragma once

#include "datalibraries/CardRecord.h"
#include "ipc/CommandHost.h"
#include "ipc/IpcCommandFactory.h"
#include "ipc/NNGCommand.h"
#include "taskmanager/taskmanager.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ZvTest
{
// The application as the commands see it, with every manager present unless a test
// takes it away. It records what the commands asked of it, and on which thread.
class FakeCommandHost : public ICommandHost
{
public:
    // What a test sets up.
    bool hasFrameThread = true;
    std::set<std::string> library;
    // Restoring a card makes its first project current, as the frame thread would.
    bool restoreOpensProject = true;
    bool canRestore = true;
    bool mainMenuOnTop = false;
    bool hasProject = true;
    bool canCloseApplication = true;
    Json::Value renderSettings;
    std::set<std::string> presentationFiles;
    int playerState = 0;
    bool playSucceeds = true;
    // Recording a video begins a capture, unless the test says otherwise.
    bool recordingBegins = true;
    std::atomic<bool> capturing{false};
    std::map<std::string, ServerInfo> rooms;
    int sessionState = 0;
    int logInResult = 0;
    bool audioRecording = false;
    // Managers the application lacks: "library", "player", "narration", "capture",
    // "confetti", "hud", "rooms", "session", "accounts", "recorder".
    std::set<std::string> missing;
    // What closing the application's projects does beyond recording the call.
    std::function<void()> onCloseProjects;

    // What the commands did, in order, each with the thread it ran on.
    struct Call
    {
        std::string what;
        std::thread::id thread;
    };
    std::vector<Call> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::vector<std::string> CallNames() const
    {
        std::vector<std::string> names;
        for (const Call& call : Calls())
            names.push_back(call.what);
        return names;
    }
    int Count(const std::string& what) const
    {
        int count = 0;
        for (const Call& call : Calls())
            count += call.what == what ? 1 : 0;
        return count;
    }
    void SetCurrentProjectName(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_currentName = name;
    }
    void Record(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back({what, std::this_thread::get_id()});
    }

    bool HasFrameThread() override { return hasFrameThread; }
    bool HasLibraryEntry(const std::string& name) override { return library.count(name) != 0; }
    std::string GetCurrentProjectName() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_currentName;
    }
    bool RestoreCard(const CardRecord& card, const std::string& attachedProject) override
    {
        if (!canRestore)
            return false;
        Record("restore " + card.m_projectName + " | " + card.m_projectName_2 + " | " + attachedProject +
               (card.m_has_2 ? " | two" : " | one"));
        if (restoreOpensProject)
            SetCurrentProjectName(card.m_projectName);
        return true;
    }

    void AddLibraryEntry(const std::string& name, const std::string& path, const std::string& dataType) override
    {
        Record("entry " + name + " " + path + " " + dataType);
    }
    void RefreshProjectList() override { Record("refresh projects"); }
    void RefreshPresentationList() override { Record("refresh presentations"); }
    bool IsMainMenuOnTop() override { return mainMenuOnTop; }
    void SendGUIAction(const std::string& action) override { Record("action " + action); }
    void CloseProjectsAndResetMenus() override
    {
        Record("close projects");
        if (onCloseProjects)
            onCloseProjects();
    }
    bool HasCurrentProject() override { return hasProject; }
    bool GetRenderSettings(Json::Value& settings) override
    {
        Record("get settings");
        settings = renderSettings;
        return hasProject;
    }
    bool SetRenderSettings(const Json::Value& settings) override
    {
        Record("set settings");
        if (hasProject)
            renderSettings = settings;
        return hasProject;
    }
    std::string WrapText(const std::string& text, int width, const std::string& style) override
    {
        Record("wrap " + std::to_string(width) + " " + style);
        return "[" + text + "]";
    }
    bool CanCloseApplication() override { return canCloseApplication; }
    void CloseApplication() override { Record("close application"); }

    IPresentationLibrary* GetPresentationLibrary() override { return Have("library", &m_presentations); }
    IPresentationPlayer* GetPresentationPlayer() override { return Have("player", &m_player); }
    INarrationPlayer* GetNarrationPlayer() override { return Have("narration", &m_narration); }
    ICaptureManager* GetCaptureManager() override { return Have("capture", &m_capture); }
    IConfettiShooter* GetConfettiShooter() override { return Have("confetti", &m_confetti); }
    IHeadUpDisplay* GetHeadUpDisplay() override { return Have("hud", &m_hud); }
    IPrivateRoomDirectory* GetPrivateRoomDirectory() override { return Have("rooms", &m_rooms); }
    IMultiplayerSession* GetMultiplayerSession() override { return Have("session", &m_session); }
    ITokenLogIn* GetTokenLogIn() override { return Have("accounts", &m_accounts); }
    IAudioRecording* GetAudioRecording() override { return Have("recorder", &m_recording); }

private:
    template <class T>
    T* Have(const std::string& manager, T* fake)
    {
        return missing.count(manager) ? nullptr : fake;
    }

    struct Presentations : IPresentationLibrary
    {
        explicit Presentations(FakeCommandHost& host) : h(host) {}
        bool HasFile(const std::string& fileName) override { return h.presentationFiles.count(fileName) != 0; }
        FakeCommandHost& h;
    };
    struct Player : IPresentationPlayer
    {
        explicit Player(FakeCommandHost& host) : h(host) {}
        int GetState() override { return h.playerState; }
        void StopPlaying(bool keepPosition) override
        {
            h.Record(keepPosition ? "stop presentation keeping position" : "stop presentation");
            h.playerState = 0;
        }
        bool PlayPresentation(const std::string& name, int startStep) override
        {
            h.Record("play " + name + " " + std::to_string(startStep));
            return h.playSucceeds;
        }
        void RecordVideo(const std::string& name) override
        {
            h.Record("record " + name);
            h.capturing = h.recordingBegins;
        }
        FakeCommandHost& h;
    };
    struct Narration : INarrationPlayer
    {
        explicit Narration(FakeCommandHost& host) : h(host) {}
        void StopPlaying() override { h.Record("stop narration"); }
        FakeCommandHost& h;
    };
    struct Capture : ICaptureManager
    {
        explicit Capture(FakeCommandHost& host) : h(host) {}
        bool IsCapturing() override { return h.capturing; }
        void EndCapture() override
        {
            h.Record("end capture");
            h.capturing = false;
        }
        FakeCommandHost& h;
    };
    struct Confetti : IConfettiShooter
    {
        explicit Confetti(FakeCommandHost& host) : h(host) {}
        void ShootConfetti() override { h.Record("confetti"); }
        FakeCommandHost& h;
    };
    struct Hud : IHeadUpDisplay
    {
        explicit Hud(FakeCommandHost& host) : h(host) {}
        void ShowMessage(const std::string& text, int milliseconds) override
        {
            h.Record("hud " + text + " " + std::to_string(milliseconds));
        }
        FakeCommandHost& h;
    };
    struct Rooms : IPrivateRoomDirectory
    {
        explicit Rooms(FakeCommandHost& host) : h(host) {}
        ServerInfo FindPrivateRoom(const std::string& accessCode) override
        {
            h.Record("find room " + accessCode);
            const auto found = h.rooms.find(accessCode);
            if (found != h.rooms.end())
                return found->second;
            ServerInfo missing;
            missing.name = "DNE";
            return missing;
        }
        FakeCommandHost& h;
    };
    struct Session : IMultiplayerSession
    {
        explicit Session(FakeCommandHost& host) : h(host) {}
        int GetState() override { return h.sessionState; }
        void Disconnect() override { h.Record("disconnect"); }
        void Deinit() override { h.Record("deinit"); }
        void Init() override { h.Record("init"); }
        void Connect(const ServerInfo& server, const std::string& accessCode) override
        {
            h.Record("connect " + server.name + " code '" + accessCode + "'");
        }
        FakeCommandHost& h;
    };
    struct Accounts : ITokenLogIn
    {
        explicit Accounts(FakeCommandHost& host) : h(host) {}
        int LogInWithToken(const std::string& userToken, const std::string& userId) override
        {
            h.Record("log in " + userToken + " " + userId);
            return h.logInResult;
        }
        void SetAdminID(const std::string& adminID) override { h.Record("admin " + adminID); }
        FakeCommandHost& h;
    };

    struct Recording : IAudioRecording
    {
        explicit Recording(FakeCommandHost& host) : h(host) {}
        bool IsRecording() override { return h.audioRecording; }
        void StopRecording() override
        {
            h.Record("stop audio recording");
            h.audioRecording = false;
        }
        FakeCommandHost& h;
    };

    mutable std::mutex m_mutex;
    std::string m_currentName;
    std::vector<Call> m_calls;
    Presentations m_presentations{*this};
    Player m_player{*this};
    Narration m_narration{*this};
    Capture m_capture{*this};
    Confetti m_confetti{*this};
    Hud m_hud{*this};
    Rooms m_rooms{*this};
    Session m_session{*this};
    Accounts m_accounts{*this};
    Recording m_recording{*this};
};

// Waits until the host has recorded at least that many calls: steps after a
// command's finish (a refresh, closing the application) come a little later.
inline void WaitForCalls(const FakeCommandHost& host, size_t count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (host.Calls().size() < count && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Stands in for the frame thread: drains the task manager's completions and jobs
// until it is destroyed.
class FramePump
{
public:
    FramePump()
        : m_thread([this]() {
              while (!m_stop)
              {
                  TaskManager::GetInstance().RunMainThreadJobs();
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~FramePump()
    {
        m_stop = true;
        m_thread.join();
    }
    FramePump(const FramePump&) = delete;
    FramePump& operator=(const FramePump&) = delete;

    std::thread::id Id() const { return m_thread.get_id(); }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Runs one request as the listener thread would and returns its reply lines: the
// text with its terminating byte, or no payload at all.
inline std::vector<std::string> RunCommand(uint32_t id, const std::shared_ptr<FakeCommandHost>& host,
                                           const std::string* text)
{
    std::shared_ptr<NNGCommand> command = IpcCommandFactory::Create(id, nullptr, host);
    EXPECT_NE(command, nullptr) << id;
    if (!command)
        return {};
    const std::string payload = text ? *text + std::string(1, '\0') : std::string();
    command->Execute(text ? payload.data() : nullptr, payload.size());
    std::vector<std::string> lines;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!command->IsDone())
    {
        if (std::chrono::steady_clock::now() > end)
        {
            ADD_FAILURE() << "command " << id << " did not finish";
            break;
        }
        while (command->HasMessage())
            lines.push_back(command->PopMessage());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (command->HasMessage())
        lines.push_back(command->PopMessage());
    return lines;
}

inline std::vector<std::string> RunCommand(uint32_t id, const std::shared_ptr<FakeCommandHost>& host,
                                           const std::string& text)
{
    return RunCommand(id, host, &text);
}
} // namespace ZvTest
