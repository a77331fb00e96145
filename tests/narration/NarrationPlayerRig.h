#pragma once

// A narration player on a real world state, a real narration library in a fresh
// program-data folder and a scripted application; the session is either the real
// multiplayer client on a fake transport or a scripted session client.

#include "configsettings/ConfigManager.h"
#include "datalibraries/LibraryFolderFixture.h"
#include "datalibraries/NarrationLibrary.h"
#include "foundation/voxels/raster/Raster.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationHost.h"
#include "narration/player/NarrationPlayer.h"
#include "narration/player/NarrationSession.h"
#include "narration/RecordedStreamBuilder.h"
#include "network/Packet.h"
#include "network/PacketManager.h"
#include "startup/IStateProcessor.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "support/LogCapture.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace NarrationTest
{
class ScriptedHost : public INarrationHost
{
public:
    int GetPresentationState() const override { return presentationState; }
    void SetMenu(int menu) override { menus.push_back(menu); }
    void ShowMessage(const std::string& text, int milliseconds) override
    {
        messages.push_back(text);
        messageMilliseconds = milliseconds;
    }
    void DrawFade(float alpha) override { fades.push_back(alpha); }
    void CapturePreview(int width, int height, std::function<void(const Raster&)> done) override
    {
        previewSize = {width, height};
        previewDone = std::move(done);
    }
    void EndPreviewCapture() override { ++previewEnds; }
    bool ShareCurrentProject(MultiplayerClient& client) override
    {
        if (currentProject.empty())
            return false;
        client.UpdateOpenedProject(currentProject);
        return true;
    }
    std::string GetCurrentProjectName() const override { return currentProject; }
    std::string GetAttachedProjectName() const override { return attachedProject; }
    void SetDisplayImage(const std::string& path) override { displayImages.push_back(path); }
    std::string GetDisplayImageName() const override { return displayImage; }
    void SetDroneEnabled(bool enabled) override { drone = enabled; }
    void SetDronePosition(const glm::vec3& position) override { dronePosition = position; }
    void SetWorldPosition(const glm::vec3& position) override { worldPosition = position; }
    glm::vec3 GetEyePosition() const override { return worldPosition; }
    void SetCameraDirection(const glm::vec3& direction) override { cameraDirection = direction; }
    void SelectTool(int hand, const std::string& tool) override { tools.emplace_back(hand, tool); }
    bool IsLoggedIn() const override { return loggedIn; }
    bool GetAutoBindSteamVR() const override { return true; }
    std::string GetUserID() const override { return "U"; }
    std::string GetAdminID() const override { return adminId; }
    void AddUploadTask(const std::string& localFile, const std::string& key) override
    {
        uploads.emplace_back(localFile, key);
    }
    void StartVideoCapture(const std::string& baseName, int width, int height) override
    {
        video = baseName;
        videoSize = {width, height};
    }
    int GetBuildNumber() const override { return 42; }
    bool IsKeyFrameCapturing() const override { return capturing; }
    void EndVideoCapture() override
    {
        ++videoEnds;
        capturing = false;
    }

    int presentationState = 0;
    std::vector<int> menus;
    std::vector<std::string> messages;
    int messageMilliseconds = 0;
    std::vector<float> fades;
    std::pair<int, int> previewSize{0, 0};
    std::function<void(const Raster&)> previewDone;
    int previewEnds = 0;
    std::string currentProject;
    std::string attachedProject;
    std::vector<std::string> displayImages;
    std::string displayImage;
    bool drone = false;
    glm::vec3 dronePosition{0.0f};
    glm::vec3 worldPosition{0.0f};
    glm::vec3 cameraDirection{0.0f};
    std::vector<std::pair<int, std::string>> tools;
    bool loggedIn = false;
    std::string adminId;
    std::vector<std::pair<std::string, std::string>> uploads;
    std::string video;
    std::pair<int, int> videoSize{0, 0};
    bool capturing = false;
    int videoEnds = 0;
};

// A session client: what the player publishes and sends is kept.
class ScriptedSession : public INarrationSession
{
public:
    int GetState() const override { return state; }
    void SetIsNarrationPlaying(bool playing) override { narrationPlaying = playing; }
    void UpdateNarrationState(uint8_t value) override { published.push_back(value); }
    void UpdateNarrationMenuState(uint16_t) override {}
    void UpdateUserAvatarInfo(const std::string&, uint8_t, bool) override {}
    void PushUpdatePacket(Network::Packet& packet) override { packets.push_back(packet); }
    void WritePendingPacketFragments(TQ::FileHandle& records) override
    {
        fragments.emplace_back(records.GetPointerConst(), records.GetPointerConst() + records.GetSize());
    }
    MultiplayerClient* GetRecordingClient() override { return nullptr; }

    int state = 0;
    bool narrationPlaying = false;
    std::vector<int> published;
    std::vector<Network::Packet> packets;
    std::vector<std::vector<char>> fragments;
};

class NullTransport : public PacketManager
{
public:
    void SendPacket(const Network::Packet&) override {}
    void Close() override {}
};

template <typename T>
T SharedValue(const StateSync::WorldState& state, size_t offset)
{
    T value{};
    std::memcpy(&value, state.GetGlobalBytes() + offset, sizeof(T));
    return value;
}

inline int32_t Skybox(const StateSync::WorldState& state)
{
    return SharedValue<int32_t>(state, offsetof(StateSync::GlobalState, skyboxID));
}

class PlayerTest : public ZvTest::LibraryFolderTest
{
protected:
    void SetUp() override
    {
        ZvTest::LibraryFolderTest::SetUp();
        ConfigManager::SetIntVariable("localUDP", 0);
        MultiplayerClient::TransportFactory factory;
        factory.createUDP = [](uint16_t) -> std::shared_ptr<PacketManager> {
            return std::make_shared<NullTransport>();
        };
        client.SetTransportFactory(factory);
        client.SetClock([] { return int64_t{1700000000}; });
        library.ReloadLibrary();
    }

    // Saves a stream into the library as narration/<name>.zvn.
    void Save(const std::string& name, const Stream& stream, int seconds = 1)
    {
        library.CreateNarrationFile(1, name, stream.Handle(), seconds, {}, {}, NarrationFile::NewStream());
    }

    NarrationFile ReadBack(const std::string& name)
    {
        // A fresh player, so that the one under test keeps its state.
        NarrationPlayer reader(host, scripted, &live, &library);
        return reader.ReadNarrationFile(name);
    }

    // A player whose session is the real client, and one that is a session client.
    NarrationPlayer& Player()
    {
        if (!player)
            player.emplace(host, session, &live, &library);
        return *player;
    }
    NarrationPlayer& ClientPlayer()
    {
        if (!player)
            player.emplace(host, scripted, &live, &library);
        return *player;
    }

    ZvTest::LogCapture log;
    StateSync::WorldState live;
    MultiplayerClient client{&live};
    ClientNarrationSession session{client};
    ScriptedSession scripted;
    ScriptedHost host;
    NarrationLibrary library;
    std::optional<NarrationPlayer> player;
};
} // namespace NarrationTest
