#include "ddehandler/DDEHandler.h"

#include "configsettings/ConfigManager.h"
#include "hostcallback/HostCallback.h"
#include "multiplayer/MultiplayerClient.h"
#include "multiplayer/ServerSecretaryRelay.h"
#include "online/backend/BackendService.h"
#include "platform/links/LinkSocket.h"
#include "platform/messagebox/MessageBoxProvider.h"
#include "startup/StateProcessorRegister.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "utilities/PrintableText.h"

#include <mutex>
#include <vector>

namespace
{
// The socket and what it has brought; the frame thread records and reads, the lock
// keeps a host thread that asks meanwhile safe.
std::mutex s_mutex;
std::unique_ptr<TQ::Platform::LinkListener> s_listener;
std::string s_accessCode;
bool s_privateServerLaunchPending = false;
std::string s_galleryLink;
bool s_galleryLaunchPending = false;
// The room a link's join went to, while its sender waits to hear whether the engine
// got in; what the window showed of the project the join replaces.
bool s_joinReportPending = false;
ServerInfo s_joiningRoom;
std::string s_replacedProject;

void ShowBox(TQ::Platform::MessageBoxIcon icon, const std::string& caption, const std::string& text)
{
    TQ::Platform::MessageBoxRequest request;
    request.caption = caption;
    request.text = text;
    request.icon = icon;
    TQ::Platform::ShowMessageBox(request);
}

// Tells the link's sender what came of its room link: "joined:" or "failed:" and a sentence.
void ReportToSender(const std::string& outcome)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_listener)
        s_listener->Report(outcome);
}

std::string DottedText(uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::vector<std::string> SplitAtColons(const std::string& text)
{
    std::vector<std::string> parts(1);
    for (char c : text)
    {
        if (c == ':')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}
} // namespace

DDEHandler::DDEHandler(std::shared_ptr<IDDELinkHost> host) : m_host(std::move(host))
{
}

DDEHandler::~DDEHandler() = default;

int DDEHandler::Init(const std::string& configuredFolder)
{
    {
        // A second call keeps the socket that listens.
        std::lock_guard<std::mutex> lock(s_mutex);
        if (s_listener)
            return 0;
    }
    auto listener = std::make_unique<TQ::Platform::LinkListener>();
    std::string error;
    if (!listener->Start(configuredFolder, error))
    {
        if (listener->IsHeldByAnother())
        {
            // As with two engines on one desktop elsewhere: the first one takes the links.
            LogMessage(LogInfo, "Links from the desktop go to the Zovista engine that was started first.");
            return 0;
        }
        LogMessage(LogWarning, "Links from the desktop cannot reach this engine: %s", error.c_str());
        // Without the socket every later step fails too, and each says so.
        using TQ::Platform::MessageBoxIcon;
        ShowBox(MessageBoxIcon::Warning, "DdeInitialize failed", "DDE Failed to establish connection");
        ShowBox(MessageBoxIcon::Warning, "DdeCreateStringHandle failed",
                "DDE Failed to initalize string handle values for Zovista");
        ShowBox(MessageBoxIcon::Warning, "DdeNameService failed", "DDE Failed to initalize name service for Zovista");
        return 1;
    }
    std::lock_guard<std::mutex> lock(s_mutex);
    s_listener = std::move(listener);
    return 0;
}

int DDEHandler::Free()
{
    std::unique_ptr<TQ::Platform::LinkListener> listener;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        listener = std::move(s_listener);
    }
    return 0;
}

void DDEHandler::PollLinks()
{
    std::vector<std::string> texts;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (s_listener)
            texts = s_listener->Poll();
    }
    for (const std::string& text : texts)
        ReceiveText(text.data(), text.size());
}

void DDEHandler::ReceiveText(const void* data, size_t size)
{
    const std::string text = TQ::Platform::ReadLinkText(data, size);
    const std::vector<std::string> parts = SplitAtColons(text);
    std::lock_guard<std::mutex> lock(s_mutex);
    if (parts.size() == 3)
    {
        // A newer code replaces one still pending.
        s_accessCode = parts[2];
        s_privateServerLaunchPending = true;
    }
    else if (parts.size() >= 4 && parts[2] == kGalleryPart)
    {
        // The first link waits for the host; links arriving meanwhile are dropped.
        if (!s_galleryLaunchPending)
        {
            s_galleryLink = text;
            s_galleryLaunchPending = true;
        }
    }
}

void DDEHandler::ReportJoinOutcome(IDDELinkHost& host)
{
    ServerInfo room;
    std::string replaced;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (!s_joinReportPending)
            return;
        room = s_joiningRoom;
        replaced = s_replacedProject;
    }
    using Progress = IDDELinkHost::JoinProgress;
    Progress progress = host.GetJoinProgress();
    // Sent to another room meanwhile: this one was never joined.
    if (progress == Progress::Joined || progress == Progress::Pending)
    {
        const ServerInfo current = host.GetClientServer();
        if (current.address != room.address || current.name != room.name)
            progress = Progress::Ended;
    }
    std::string outcome;
    switch (progress)
    {
    case Progress::Pending:
        return;
    case Progress::Joined:
        outcome = "joined:The engine joined the room \"" + PrintableText(room.name) + "\" at " +
                  DottedText(room.address) +
                  (replaced.empty() ? std::string(".")
                                    : ", in place of the project \"" + PrintableText(replaced) + "\" it had open.");
        break;
    case Progress::NoAnswer:
        outcome = "failed:" + MultiplayerClient::DescribeJoinFailure(MultiplayerClient::JoinFailure::NoAnswer, room);
        break;
    case Progress::Full:
        outcome = "failed:" + MultiplayerClient::DescribeJoinFailure(MultiplayerClient::JoinFailure::Full, room);
        break;
    case Progress::NotAdmitted:
        outcome =
            "failed:" + MultiplayerClient::DescribeJoinFailure(MultiplayerClient::JoinFailure::NotAdmitted, room);
        break;
    case Progress::Ended:
        outcome = "failed:The engine left the room \"" + PrintableText(room.name) + "\" before the room let it in.";
        break;
    }
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_joinReportPending = false;
    }
    ReportToSender(outcome);
}

void DDEHandler::CheckForPrivateServerLaunch()
{
    if (m_host)
        ReportJoinOutcome(*m_host);
    std::string accessCode;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (!s_privateServerLaunchPending || s_accessCode.empty())
            return;
        accessCode = s_accessCode;
        s_accessCode.clear();
        s_privateServerLaunchPending = false;
    }

    // The room service answers on an HTTP worker; the frame goes on meanwhile and the
    // answer is applied in the drain of a later frame.
    const std::weak_ptr<IDDELinkHost> host = m_host;
    TaskManager::GetInstance().PushBack(new Task([host, accessCode](Task::OnComplete& onComplete) {
        bool serviceReached = false;
        const ServerInfo server = ServerSecretaryRelay::FindPrivateRoom(accessCode, serviceReached);
        onComplete = [host, accessCode, server, serviceReached] {
            if (const std::shared_ptr<IDDELinkHost> alive = host.lock())
                ApplyRoom(*alive, accessCode, server, serviceReached);
        };
    }));
}

void DDEHandler::ApplyRoom(IDDELinkHost& host, const std::string& accessCode, const ServerInfo& server,
                           bool serviceReached)
{
    using TQ::Platform::MessageBoxIcon;
    // Each failure is said in the window too: a message box that no one is shown
    // leaves the user waiting for a room that does not come.
    const auto fail = [&host](const std::string& caption, const std::string& text) {
        ShowBox(MessageBoxIcon::Error, caption, text);
        host.ShowMessage(text);
        ReportToSender("failed:" + text);
    };
    if (server.name == "DNE" && !serviceReached)
    {
        fail("Room Service Unreachable", "The room service could not be reached (" +
                                             ConfigManager::GetStringVariable(Backend::kServerAppAddressSetting) +
                                             "), so the room with access code " + accessCode + " cannot be found.");
        return;
    }
    if (server.name == "DNE")
    {
        fail("Invalid Access Code", "Could not find a server with access code: " + accessCode);
        return;
    }
    // A join under way is reported once the room has let the engine in, or has not.
    const std::string outcome = Join(host, server, std::string());
    if (outcome.empty())
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_joinReportPending = true;
        s_joiningRoom = server;
        return;
    }
    ReportToSender(outcome);
}

void DDEHandler::JoinFoundRoom(const ServerInfo& room)
{
    if (m_host)
        Join(*m_host, room, room.accessCode);
}

std::string DDEHandler::Join(IDDELinkHost& host, const ServerInfo& server, const std::string& accessCode)
{
    using TQ::Platform::MessageBoxIcon;
    if (server.procHash != StateProcessorRegister::GetProcessorHash())
    {
        const std::string text = "This version of Zovista is not compatible with the selected server.";
        ShowBox(MessageBoxIcon::Error, "Incompatible Server Version", text);
        host.ShowMessage(text);
        return "failed:" + text;
    }

    // The room the user is in already (a link handed over twice, as a slow frame makes
    // the link command send it again, or a second click on the listed room) stays as
    // it is: joining it again would stand the user in a second slot beside the first.
    if (host.GetClientState() == 2)
    {
        const ServerInfo current = host.GetClientServer();
        if (current.address == server.address && current.name == server.name)
        {
            LogMessage(LogInfo, "The room to join is the one the client is in already.");
            return "joined:The engine is in the room \"" + PrintableText(server.name) + "\" already.";
        }
    }

    if (host.IsNarrationPlaying())
        host.StopNarrationPlaying();
    else if (host.IsNarrationRecording())
        host.StopNarrationRecording();
    if (IAudioRecording* recording = host.GetAudioRecording(); recording && recording->IsRecording())
        recording->StopRecording();

    const int clientState = host.GetClientState();
    if (clientState == 0 || clientState == 2)
    {
        // The room's project takes the place of the one open here: the user hears it first.
        const std::string project = host.GetOpenProjectName();
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            s_replacedProject = project;
        }
        if (!project.empty())
        {
            const std::string text = "Joining the room \"" + PrintableText(server.name) + "\" closes the project \"" +
                                     PrintableText(project) + "\" open here; the room's project opens in its place.";
            LogMessage(LogInfo, "%s", text.c_str());
            host.ShowMessage(text);
        }
    }
    switch (clientState)
    {
    case 0:
        host.InitClient();
        host.ConnectClient(server, accessCode);
        return std::string();
    case 2:
        host.DisconnectClient();
        host.DeinitClient();
        host.InitClient();
        host.ConnectClient(server, accessCode);
        return std::string();
    default:
        LogMessage(LogInfo, "Not joining the room: the multiplayer client is busy.");
        return "failed:Not joining the room: the multiplayer client is busy.";
    }
}

void DDEHandler::CheckForGalleryLaunch()
{
    std::string link;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (!m_galleryCheckEnabled || !s_galleryLaunchPending || s_galleryLink.size() <= 1)
            return;
        s_galleryLaunchPending = false;
        link = s_galleryLink;
        s_galleryLink.clear();
    }
    // The host receives the link as text; the engine itself never opens it.
    if (m_galleryLinkCallback)
        m_galleryLinkCallback->PerformVoidCallbackStringArg(link.c_str());
}

bool DDEHandler::IsPrivateServerLaunchPending()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_privateServerLaunchPending;
}

std::string DDEHandler::GetPendingAccessCode()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_accessCode;
}

bool DDEHandler::IsGalleryLaunchPending()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_galleryLaunchPending;
}

std::string DDEHandler::GetPendingGalleryLink()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_galleryLink;
}

void DDEHandler::ClearReceived()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_accessCode.clear();
    s_privateServerLaunchPending = false;
    s_galleryLink.clear();
    s_galleryLaunchPending = false;
    s_joinReportPending = false;
}
