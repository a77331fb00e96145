#pragma once

#include "geometryrenderer/IGeometrySharer.h"

#include <string>

class IUserGeometryHost;

// Lets the other users of a session see the simple geometry a user's tools draw:
// a tool shares the renderer's pending vertices just before it commits them, the
// text gathered during a frame goes out as this user's geometry once per frame, and
// the other users' texts are drawn into the same renderer. Without a host nothing
// is sent or received. Frame thread only.
class UserGeometrySync final : public IGeometrySharer
{
public:
    UserGeometrySync() = default;
    explicit UserGeometrySync(IUserGeometryHost* host) : m_host(host) {}

    void ShareLines(const GeometryRenderer& renderer) override { Share(renderer, "l:"); }
    void SharePoints(const GeometryRenderer& renderer) { Share(renderer, "p:"); }
    void ShareCylinders(const GeometryRenderer& renderer) override { Share(renderer, "c:"); }
    void ShareSpheres(const GeometryRenderer& renderer) override { Share(renderer, "s:"); }

    // One record per pending vertex of the renderer; nothing without a host.
    void AppendPendingVertices(const GeometryRenderer& renderer);

    // Sends the gathered text while the client is connected or recording, then
    // empties it in every case.
    void SendUserGeometry();
    // Draws the texts of the other occupied slots; during a narration's playback the
    // text of slot 0 as well, whoever it belongs to.
    void ReceiveUserGeometry();
    // Adds one user's text to the host's renderer, committed by kind.
    void ParseUserGeometry(const std::string& text);

    const std::string& GetOutgoingText() const { return m_outgoing; }

private:
    void Share(const GeometryRenderer& renderer, const char* tag);

    IUserGeometryHost* m_host = nullptr;
    std::string m_outgoing;
};
