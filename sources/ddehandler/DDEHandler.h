#pragma once

#include "hostcallback/HostCallback.h"

#include "ddehandler/DDELinkHost.h"
#include "network/ServerInfo.h"

#include <memory>
#include <string>

// Links from the desktop. A `zovista:` link opened while the engine runs reaches it
// as a short text on the link socket; the handler only records the text, and acts
// on it in two checks at the end of each frame: an access code joins that private
// room, a sample-data link is handed to the host. The received state is
// process-wide, like the socket.
class DDEHandler
{
public:
    static constexpr const char* kGalleryPart = "gallery";

    explicit DDEHandler(std::shared_ptr<IDDELinkHost> host);
    ~DDEHandler();
    DDEHandler(const DDEHandler&) = delete;
    DDEHandler& operator=(const DDEHandler&) = delete;

    // Starts the link socket in the local channel's folder (configuredFolder: the
    // channel's setting). A failure shows a warning box and the engine goes on
    // without links; 0 on success (also when it listens already), 1 otherwise.
    static int Init(const std::string& configuredFolder = std::string());
    // Stops the link socket; 0.
    static int Free();
    // Reads the texts that have arrived on the socket and records each; frame thread.
    static void PollLinks();
    // Records one received text: the first 255 bytes, up to the first zero byte,
    // split at every ':'.
    static void ReceiveText(const void* data, size_t size);

    // Starts the room lookup of a pending access code; its result is applied in a
    // later frame. Tells the sender of a link whose join was under way how it ended.
    void CheckForPrivateServerLaunch();
    // Joins a room the window found on the network, by the steps a room link takes
    // once its room is known: a room of another version is refused where the user
    // looks, the room the client is in stays, a narration or recording stops.
    void JoinFoundRoom(const ServerInfo& room);
    // Hands a pending sample-data link to the host once the host allows it.
    void CheckForGalleryLaunch();
    // Not owned; null for none.
    void SetGalleryLinkCallback(IHostCallback* callback) { m_galleryLinkCallback = callback; }
    void SetGalleryCheckEnabled(bool enabled) { m_galleryCheckEnabled = enabled; }

    // Test seams and host queries of the recorded state.
    static bool IsPrivateServerLaunchPending();
    static std::string GetPendingAccessCode();
    static bool IsGalleryLaunchPending();
    static std::string GetPendingGalleryLink();
    // Forgets every recorded text.
    static void ClearReceived();

private:
    // Frame thread, with the lookup's answer.
    static void ApplyRoom(IDDELinkHost& host, const std::string& accessCode, const ServerInfo& server,
                          bool serviceReached);
    // The join itself, with the room's access code: "joined:" or "failed:" and a
    // sentence when it is decided at once, empty when the client has set out to join.
    static std::string Join(IDDELinkHost& host, const ServerInfo& server, const std::string& accessCode);
    // Tells a link's sender how its join ended, once it has: in the room or not, and why.
    static void ReportJoinOutcome(IDDELinkHost& host);

    std::shared_ptr<IDDELinkHost> m_host;
    HostCallbackRef m_galleryLinkCallback;
    bool m_galleryCheckEnabled = false;
};
