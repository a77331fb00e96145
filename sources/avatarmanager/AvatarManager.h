#pragma once

#include "avatarmanager/Avatar.h"

#include <glm/mat4x4.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

class AvatarGpu;
class IAvatarHost;
class TaskManager;

namespace TQ
{
class Camera;
}

namespace tinygltf
{
class Model;
}

// Every participant's avatar model: one model name per user slot, each model
// downloaded once into the cache folder "avatars" of the local application data,
// parsed on a private pool, uploaded and drawn on the frame thread. The local user's
// own model has the key "avatar".
class AvatarManager
{
public:
    static constexpr const char* kCacheFolder = "avatars";
    static constexpr const char* kLocalKey = "avatar";
    static constexpr const char* kLocalFile = "avatar.glb";
    // The query that asks the avatar service for a model without hands and with the
    // face's morph targets.
    static constexpr const char* kModelQuery =
        "?useHands=false&morphTargets=mouthOpen,mouthSmile,eyesClosed,mouthShrugLower,browInnerUp,browOuterUpLeft,"
        "browOuterUpRight";
    static constexpr int kUserSlots = 32;

    // Without a GPU side (no graphics context) models are loaded but neither uploaded
    // nor drawn.
    AvatarManager(IAvatarHost& host, std::unique_ptr<AvatarGpu> gpu);
    ~AvatarManager();

    AvatarManager(const AvatarManager&) = delete;
    AvatarManager& operator=(const AvatarManager&) = delete;

    // Per frame: finished loads and downloads, blink timers, and in frames in which
    // the shared state changed the scan of the users' model addresses.
    void Update(float dt);
    // Loads the cached model of a slot in the background (slot -1: the local user's).
    void AddModel(int slot, const std::string& name = std::string());
    // Downloads a model and blocks until the transfer ends; true when it was stored.
    // For the local user it becomes the configured avatar and is loaded.
    bool DownloadAvatar(const std::string& address, uint8_t version = 0, int slot = -1, bool forOtherUser = false);
    // Forgets the local user's avatar: its cache files and its configuration.
    static void DeleteAvatar();

    bool HasUserAvatar(int slot) const;
    // True while the model a slot's address names has failed to download or to load
    // and waits for its next try: the caller draws the face instead.
    bool HasUserAvatarFailed(int slot) const;
    void Draw(const TQ::Camera* camera, int slot, const glm::mat4& headTransform, float mouthOpen,
              Avatar::Emotion emotion);

    // The key of the model a slot shows; empty for none.
    const std::string& GetUserModelName(int slot) const;
    std::shared_ptr<const tinygltf::Model> GetModel(const std::string& key) const;
    // The largest model file that is downloaded or loaded, from the settings.
    static uint64_t GetMaxModelBytes();
    // Seconds until the slot's next blink (-1: the local user); negative when none.
    float GetBlinkTimer(int slot) const;
    void SetBlinkTimer(int slot, float seconds) { m_blinkTimers[slot] = seconds; }
    // The morph slots of the last draw.
    const std::array<int, 4>& GetMorphTargetIndices() const { return m_morphTargetIndices; }
    const glm::vec4& GetMorphWeights() const { return m_morphWeights; }
    uint32_t GetLoadingSlots() const { return m_loadingSlots; }
    uint32_t GetDownloadingSlots() const { return m_downloadingSlots; }
    AvatarGpu* GetGpu() const { return m_gpu.get(); }
    // A new delay until the next blink: 5 to 15 s.
    static float RandomBlinkDelay();
    // The wait after a model's first failure, doubled with each further one up to the
    // longest; in seconds of the manager's clock, the sum of the times its updates were given.
    static constexpr double kFirstRetrySeconds = 5.0;
    static constexpr double kLongestRetrySeconds = 300.0;
    double GetClockSeconds() const { return m_clockSeconds; }

private:
    using ModelPtr = std::shared_ptr<tinygltf::Model>;

    // A model that failed to download or load, and when it may be tried again.
    struct Retry
    {
        int failures = 0;
        double notBefore = 0.0;
    };

    void ScanSlots();
    void InstallModel(int slot, bool success, const std::string& key, const ModelPtr& model);
    // Counts a failure of the model and sets its next try; logs once per failure.
    void RecordFailure(const std::string& key, const char* what);
    bool IsWaitingToRetry(const std::string& key) const;

    IAvatarHost& m_host;
    std::unique_ptr<TaskManager> m_taskManager;
    std::unique_ptr<AvatarGpu> m_gpu;
    std::array<int, 4> m_morphTargetIndices{0, 0, 0, 0};
    std::array<std::string, kUserSlots> m_userModelNames;
    std::unordered_map<std::string, ModelPtr> m_models;
    std::unordered_map<int, float> m_blinkTimers;
    // The keys whose download or load runs: a second slot with the same model waits
    // for it instead of fetching or parsing it again.
    std::unordered_set<std::string> m_keysInFlight;
    // Per slot, the key its address named at the last scan; empty for none.
    std::array<std::string, kUserSlots> m_wantedKeys;
    std::unordered_map<std::string, Retry> m_retries;
    double m_clockSeconds = 0.0;
    uint32_t m_downloadingSlots = 0;
    uint32_t m_loadingSlots = 0;
    int m_currentSlot = -1;
    glm::mat4 m_headTransform{1.0f};
    glm::vec4 m_morphWeights{0.0f};
    float m_mouthOpenness = 0.0f;
};
