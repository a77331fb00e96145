#include "foundation/meshmanager/MeshManager.h"

#include "foundation/meshmanager/MeshKeys.h"
#include "foundation/meshmanager/SurfaceMesh.h"

#include "configsettings/ConfigManager.h"
#include "statesync/GlobalState.h"
#include "statesync/WorldState.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>

namespace
{
// Slots of the shared state's variable part.
constexpr int kSharedTagOpacitiesSlot = 16;
constexpr int kSharedSelectedMeshSlot = 29;

template <typename T>
T GlobalValue(const StateSync::WorldState& state, size_t offset)
{
    T value{};
    std::memcpy(&value, state.GetGlobalBytes() + offset, sizeof(T));
    return value;
}

// The colour a mesh without one is given, on the stored 0..255 scale.
const glm::vec3 kDefaultStoredColour(204.0f);
} // namespace

bool MeshManager::FollowsSharedState() const
{
    if (!m_host || !m_host->GetWorldState())
        return false;
    const int narration = m_host->GetNarrationState();
    return m_host->IsSessionConnected() || narration == 2 || narration == 3;
}

bool MeshManager::UseHighestRule() const
{
    if (FollowsSharedState())
        return GlobalValue<uint8_t>(*m_host->GetWorldState(), offsetof(StateSync::GlobalState, useHighestTagOpacity)) !=
               0;
    return ConfigManager::GetBoolVariable("useHighestMeshTagOpacity");
}

glm::vec3 MeshManager::GetMeshColor(const std::shared_ptr<SurfaceMesh>& mesh)
{
    if (!mesh)
        return kDefaultStoredColour / 255.0f;
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string& name = mesh->GetName();
    if (auto stored = m_storedColours.find(name); stored != m_storedColours.end())
        return stored->second / 255.0f;
    if (auto fresh = m_newMeshColours.find(name); fresh != m_newMeshColours.end())
        return fresh->second / 255.0f;
    m_storedColours[name] = kDefaultStoredColour;
    return kDefaultStoredColour / 255.0f;
}

bool MeshManager::GetStoredColour(const std::string& name, glm::vec3& colour) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto stored = m_storedColours.find(name);
    if (stored == m_storedColours.end())
        return false;
    colour = stored->second;
    return true;
}

void MeshManager::SetNewMeshColour(const std::string& name, const glm::vec3& colour)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_newMeshColours[name] = colour;
}

void MeshManager::ClearNewMeshColours()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_newMeshColours.clear();
}

float MeshManager::GetMeshOpacity(const std::shared_ptr<SurfaceMesh>& mesh)
{
    float opacity = m_globalOpacity;
    const bool highest = UseHighestRule();
    m_useHighestTagOpacity = highest;
    if (mesh)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& tag : mesh->GetTagNames())
        {
            const float tagOpacity = m_tagOpacities.emplace(tag, 1.0f).first->second;
            opacity = highest ? std::max(opacity, tagOpacity) : std::min(opacity, tagOpacity);
        }
    }
    return std::min(opacity, 1.0f);
}

std::vector<std::string> MeshManager::GetMeshTags(const std::shared_ptr<SurfaceMesh>& mesh) const
{
    std::string key;
    if (!mesh || !m_database.IsOpen() ||
        !m_database.MakeKey(MeshKeys::Of(MeshKeys::kMeshSpecificTags, mesh->GetName()), key))
        return {};
    try
    {
        return m_database.Read(key, std::vector<std::string>{});
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The tags of mesh %s could not be read: %s", mesh->GetName().c_str(), error.what());
        return {};
    }
}

void MeshManager::SetTagOpacity(const std::string& tag, float opacity, bool persist)
{
    std::map<std::string, float> all;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tagOpacities[tag] = opacity;
        all = m_tagOpacities;
    }
    std::string key;
    if (persist && m_database.IsOpen() && m_database.MakeKey(MeshKeys::kTagOpacities + tag, key))
        m_database.Write(key, opacity);
    if (m_host)
        m_host->ShareTagOpacities(all);
}

void MeshManager::SetGlobalOpacity(float opacity)
{
    m_globalOpacity = opacity;
    if (m_host)
        m_host->ShareGlobalOpacity(opacity);
}

void MeshManager::SetSelectedMesh(const std::shared_ptr<SurfaceMesh>& mesh)
{
    if (m_selectedMesh)
        m_selectedMesh->SetSelected(false);
    if (mesh)
        mesh->SetSelected(true);
    m_selectedMesh = mesh;
    if (m_host)
        m_host->ShareSelectedMesh(mesh ? mesh->GetName() : std::string());
}

void MeshManager::SetHoveredMesh(const std::shared_ptr<SurfaceMesh>& mesh, bool hand)
{
    std::shared_ptr<SurfaceMesh>& slot = m_hovered[hand ? 1 : 0];
    if (slot && slot != m_selectedMesh)
        slot->SetSelected(false);
    if (mesh && !mesh->IsSelected())
        mesh->SetSelected(true);
    slot = mesh;
}

void MeshManager::SetMenuRefreshFlags(bool first, bool second)
{
    m_menuRefresh[0] = first;
    m_menuRefresh[1] = second;
}

uint16_t MeshManager::GetTagOpacitiesDirty() const
{
    return static_cast<uint16_t>((m_menuRefresh[0] ? 1u : 0u) | (m_menuRefresh[1] ? 0x100u : 0u));
}

void MeshManager::SetTagOpacitiesDirty(uint16_t flags)
{
    SetMenuRefreshFlags((flags & 0xFFu) != 0, (flags & 0xFF00u) != 0);
}

void MeshManager::Update()
{
    {
        TaskManager* tasks = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_poolMutex);
            tasks = m_tasks.get();
        }
        if (tasks)
            tasks->RunMainThreadJobs();
    }
    if (m_host && m_host->HasCurrentProject() && FollowsSharedState())
        FollowSharedState();
    SetHoveredMesh(nullptr, false);
    SetHoveredMesh(nullptr, true);
}

void MeshManager::FollowSharedState()
{
    const StateSync::WorldState& state = *m_host->GetWorldState();
    bool changed = false;

    std::map<std::string, float> shared;
    try
    {
        state.m_dynamicState.GetEntry(kSharedTagOpacitiesSlot, shared);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The shared tag opacities could not be read: %s", error.what());
        shared = GetTagOpacities();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (shared != m_tagOpacities)
        {
            m_tagOpacities = std::move(shared);
            changed = true;
        }
    }

    const float global = GlobalValue<float>(state, offsetof(StateSync::GlobalState, surfaceGlobalOpacity));
    if (global != m_globalOpacity)
    {
        m_globalOpacity = global;
        changed = true;
    }
    const bool highest = GlobalValue<uint8_t>(state, offsetof(StateSync::GlobalState, useHighestTagOpacity)) != 0;
    if (highest != m_useHighestTagOpacity)
    {
        m_useHighestTagOpacity = highest;
        SetMenuRefreshFlags(true, true);
        changed = true;
    }
    std::shared_ptr<IMeshSetSink> set = m_host->GetCurrentMeshSet();
    if (changed && set)
        set->RefreshMeshOpacities();

    std::string selected;
    try
    {
        state.m_dynamicState.GetEntry(kSharedSelectedMeshSlot, selected);
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "The shared selected mesh could not be read: %s", error.what());
        return;
    }
    if (selected.empty())
    {
        if (m_selectedMesh)
            SetSelectedMesh(nullptr);
        return;
    }
    if (m_selectedMesh && m_selectedMesh->GetName() == selected)
        return;
    if (!set)
        return;
    for (const std::shared_ptr<SurfaceMesh>& mesh : set->GetMeshes())
        if (mesh->GetName() == selected)
        {
            SetSelectedMesh(mesh);
            return;
        }
}
