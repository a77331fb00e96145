#include "avatarmanager/AvatarManager.h"

#include "avatarmanager/AvatarGpu.h"
#include "avatarmanager/AvatarHost.h"
#include "avatarmanager/AvatarModelFile.h"
#include "avatarmanager/AvatarModelKey.h"
#include "configsettings/ConfigManager.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <vector>

namespace
{
// The dynamic slot of the users' model addresses.
constexpr int kAvatarUrlSlot = 26;
// rand() is taken in 0..32767 whatever the library's range.
constexpr int kRandRange = 32768;
constexpr float kRandMax = 32767.0f;
// Settings: the largest model file, and the default when the setting is unusable.
constexpr const char* kMaxModelBytesSetting = "avatarMaxDownloadBytes";
constexpr uint64_t kDefaultMaxModelBytes = 64u << 20;

bool IsNarrationPlayingOrPaused(int state)
{
    return state == 2 || state == 3;
}

std::vector<std::string> ReadAvatarAddresses(const StateSync::WorldState& state)
{
    std::vector<std::string> addresses;
    try
    {
        state.m_dynamicState.GetEntry(kAvatarUrlSlot, addresses);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "The avatar addresses of the shared state cannot be read: %s", error.what());
        addresses.clear();
    }
    addresses.resize(AvatarManager::kUserSlots);
    return addresses;
}
} // namespace

AvatarManager::AvatarManager(IAvatarHost& host, std::unique_ptr<AvatarGpu> gpu)
    : m_host(host), m_taskManager(std::make_unique<TaskManager>()), m_gpu(std::move(gpu))
{
    m_blinkTimers[-1] = RandomBlinkDelay();
}

AvatarManager::~AvatarManager()
{
    m_taskManager->StopWorkers();
    m_taskManager.reset();
}

float AvatarManager::RandomBlinkDelay()
{
    return float(std::rand() % kRandRange) * 10.0f / kRandMax + 5.0f;
}

uint64_t AvatarManager::GetMaxModelBytes()
{
    const int setting = ConfigManager::GetIntVariable(kMaxModelBytesSetting);
    return setting > 0 ? uint64_t(setting) : kDefaultMaxModelBytes;
}

void AvatarManager::Update(float dt)
{
    if (dt > 0.0f)
        m_clockSeconds += double(dt);
    m_taskManager->RunMainThreadJobs();

    for (auto& [slot, timer] : m_blinkTimers)
        timer = timer >= 0.0f ? timer - dt : RandomBlinkDelay();

    const int own = m_host.GetUserId();
    if (own <= 0 && !IsNarrationPlayingOrPaused(m_host.GetNarrationState()))
        return;
    const StateSync::WorldState* state = m_host.GetWorldState();
    if (!state || !state->m_hasChanged)
        return;
    ScanSlots();
}

void AvatarManager::ScanSlots()
{
    const int own = m_host.GetUserId();
    const uint32_t occupied = m_host.GetClientSlots();
    const StateSync::WorldState& state = *m_host.GetWorldState();
    const std::vector<std::string> addresses = ReadAvatarAddresses(state);

    // Slot 0 is the narrator: forgotten when its address goes.
    if (addresses[0].empty() && !m_userModelNames[0].empty())
        m_userModelNames[0].clear();

    for (int i = 0; i < kUserSlots; ++i)
    {
        std::string& wanted = m_wantedKeys[size_t(i)];
        wanted.clear();
        if (own > 0 && i == own)
            continue;
        const std::string& address = addresses[size_t(i)];
        if (address.empty())
            continue;
        const uint32_t mask = 1u << i;
        if (i > 0 && (occupied & mask) == 0)
            continue;
        const uint8_t version = static_cast<uint8_t>(
            state.GetGlobalBytes()[offsetof(StateSync::GlobalState, userAvatarVersions) + size_t(i)]);
        const std::string key = AvatarModelKey(address, version);
        wanted = key;
        if (((m_loadingSlots | m_downloadingSlots) & mask) != 0)
            continue;
        // A model that keeps failing waits before it is tried again.
        if (m_keysInFlight.count(key) != 0 || IsWaitingToRetry(key))
            continue;
        if (TQ::FileSystem::IsFile(boost::filesystem::path(kCacheFolder) / key, TQ::Location::LocalAppData))
        {
            if (m_userModelNames[size_t(i)] == key)
                continue;
            if (m_models.count(key) != 0)
            {
                m_userModelNames[size_t(i)] = key;
                continue;
            }
            m_loadingSlots |= mask;
            m_keysInFlight.insert(key);
            AddModel(i, key);
            continue;
        }
        m_downloadingSlots |= mask;
        m_keysInFlight.insert(key);
        m_taskManager->PushBack(new Task([this, address, version, i, key](Task::OnComplete& complete) {
            const bool stored = DownloadAvatar(address, version, i, true);
            complete = [this, i, key, stored] {
                m_downloadingSlots &= ~(1u << i);
                m_keysInFlight.erase(key);
                if (!stored)
                    RecordFailure(key, "downloaded");
            };
        }));
    }
}

void AvatarManager::AddModel(int slot, const std::string& name)
{
    auto model = std::make_shared<tinygltf::Model>();
    const std::string key = slot == -1 ? std::string(kLocalKey) : name;
    const std::string file = slot == -1 ? std::string(kLocalFile) : name;
    const uint64_t maxBytes = GetMaxModelBytes();
    m_taskManager->PushBack(new Task([this, slot, key, file, model, maxBytes](Task::OnComplete& complete) {
        std::string warning;
        std::string error;
        bool loaded = false;
        try
        {
            const boost::filesystem::path cached = boost::filesystem::path(kCacheFolder) / file;
            const std::string path = TQ::FileSystem::GetAbsolutePath(cached, TQ::Location::LocalAppData).string();
            loaded = AvatarModelFile::Load(path, maxBytes, *model, warning, error);
            // Checked here, off the frame thread, before the install follows any index.
            std::string why;
            if (loaded && !AvatarModelFile::IsDrawable(*model, why))
            {
                error += (error.empty() ? "" : "\n") + why;
                loaded = false;
            }
        }
        catch (const std::exception& failure)
        {
            error = failure.what();
        }
        if (!warning.empty())
            LogMessage(LogInfo, "Warn: %s\n", warning.c_str());
        if (!error.empty())
            LogMessage(LogInfo, "Err: %s\n", error.c_str());
        complete = [this, slot, loaded, key, model] { InstallModel(slot, loaded, key, model); };
    }));
}

void AvatarManager::InstallModel(int slot, bool success, const std::string& key, const ModelPtr& model)
{
    if (slot >= 0 && slot < kUserSlots)
    {
        m_loadingSlots &= ~(1u << slot);
        m_keysInFlight.erase(key);
    }
    if (!success)
    {
        LogMessage(LogInfo, "Failed to load the avatar.\n");
        // Only a cache file name, never a path that a host's name could form.
        const bool cacheName =
            !key.empty() && key != "." && key != ".." && key.find_first_of("/\\") == std::string::npos;
        if (slot >= 0 && slot < kUserSlots && cacheName)
        {
            // A peer's cached file that does not load is fetched once more, after the wait.
            const boost::filesystem::path cached = boost::filesystem::path(kCacheFolder) / key;
            try
            {
                if (TQ::FileSystem::IsFile(cached, TQ::Location::LocalAppData))
                    TQ::FileSystem::Delete(cached, TQ::Location::LocalAppData);
            }
            catch (const std::exception& error)
            {
                LogMessage(LogWarning, "Could not delete the avatar model \"%s\": %s", key.c_str(), error.what());
            }
            RecordFailure(key, "loaded");
        }
        return;
    }
    m_retries.erase(key);
    if (slot >= 0 && slot < kUserSlots)
        m_userModelNames[size_t(slot)] = key;
    m_models[key] = model;
    AvatarGpu::TagMorphLayout(*model);
    if (m_gpu)
        m_gpu->Upload(key, *model);
}

bool AvatarManager::HasUserAvatar(int slot) const
{
    if (slot == -1)
        return m_models.count(kLocalKey) != 0;
    return slot >= 0 && slot < kUserSlots && !m_userModelNames[size_t(slot)].empty();
}

bool AvatarManager::HasUserAvatarFailed(int slot) const
{
    if (slot < 0 || slot >= kUserSlots)
        return false;
    const std::string& key = m_wantedKeys[size_t(slot)];
    return !key.empty() && m_userModelNames[size_t(slot)] != key && m_retries.count(key) != 0;
}

void AvatarManager::RecordFailure(const std::string& key, const char* what)
{
    Retry& retry = m_retries[key];
    ++retry.failures;
    double wait = kFirstRetrySeconds;
    for (int i = 1; i < retry.failures && wait < kLongestRetrySeconds; ++i)
        wait *= 2.0;
    wait = std::min(wait, kLongestRetrySeconds);
    retry.notBefore = m_clockSeconds + wait;
    LogMessage(LogWarning, "The avatar model \"%s\" could not be %s; it is tried again in %.0f s", key.c_str(), what,
               wait);
}

bool AvatarManager::IsWaitingToRetry(const std::string& key) const
{
    const auto found = m_retries.find(key);
    return found != m_retries.end() && m_clockSeconds < found->second.notBefore;
}

const std::string& AvatarManager::GetUserModelName(int slot) const
{
    static const std::string s_none;
    return slot >= 0 && slot < kUserSlots ? m_userModelNames[size_t(slot)] : s_none;
}

std::shared_ptr<const tinygltf::Model> AvatarManager::GetModel(const std::string& key) const
{
    const auto found = m_models.find(key);
    return found == m_models.end() ? nullptr : found->second;
}

float AvatarManager::GetBlinkTimer(int slot) const
{
    const auto found = m_blinkTimers.find(slot);
    return found == m_blinkTimers.end() ? -1.0f : found->second;
}
