#include "foundation/meshset/MeshSet.h"

#include "foundation/meshmanager/MeshManager.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "foundation/meshset/IMeshSetHost.h"
#include "foundation/meshset/MeshDrawOrder.h"
#include "foundation/pointtracemanager/IndexedColor.h"
#include "statesync/WorldState.h"
#include "tqframework/logging/Logging.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>

namespace
{
// The shared map of the meshes' own transforms.
constexpr int kSharedMeshTransformsSlot = 20;

std::string NameAfterLastColon(const std::string& key)
{
    const size_t colon = key.rfind(':');
    return colon == std::string::npos ? key : key.substr(colon + 1);
}
} // namespace

void MeshSet::AddMeshPlaceholders(const std::vector<std::pair<std::string, Box>>& boxes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [key, box] : boxes)
    {
        const std::string name = NameAfterLastColon(key);
        m_placeholders[name] = box;
        m_pendingNames.push_back(name);
    }
}

void MeshSet::AddPlaceholder(const std::string& name, const Box& box)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_placeholders[name] = box;
    m_pendingNames.push_back(name);
}

void MeshSet::AddMeshName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pendingNames.push_back(name);
}

std::vector<std::string> MeshSet::GetMeshNameList() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pendingNames;
}

std::map<std::string, MeshSet::Box> MeshSet::GetPlaceholders() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_placeholders;
}

void MeshSet::AddMesh(std::shared_ptr<SurfaceMesh> mesh)
{
    if (!mesh)
        return;
    if (std::shared_ptr<MeshManager> store = m_host ? m_host->GetMeshManager() : nullptr)
    {
        mesh->SetColor(store->GetMeshColor(mesh));
        mesh->SetTagNames(store->GetMeshTags(mesh));
        mesh->SetOpacity(store->GetMeshOpacity(mesh));
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_meshes.push_back(mesh);
    m_meshByName[mesh->GetName()] = mesh;
}

void MeshSet::OnMeshLoaded(const std::string& name, bool isNew)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pendingNames.erase(std::remove(m_pendingNames.begin(), m_pendingNames.end(), name), m_pendingNames.end());
    if (isNew)
        m_newMeshCount += 1;
    if (!m_pendingNames.empty())
        return;
    RefreshOpacitiesLocked();
    if (m_shareTransformsWhenLoaded && m_host)
    {
        for (const std::shared_ptr<SurfaceMesh>& mesh : m_meshes)
            m_host->ShareMeshTransform(mesh->GetName(), mesh->GetTransform());
        m_shareTransformsWhenLoaded = false;
    }
}

void MeshSet::RefreshMeshOpacities()
{
    RefreshOpacitiesLocked();
}

void MeshSet::RefreshOpacitiesLocked()
{
    std::shared_ptr<MeshManager> store = m_host ? m_host->GetMeshManager() : nullptr;
    if (!store)
        return;
    for (const std::shared_ptr<SurfaceMesh>& mesh : m_meshes)
        mesh->SetOpacity(store->GetMeshOpacity(mesh));
}

void MeshSet::RemoveMesh(const std::string& name)
{
    if (name.empty())
        return;
    auto found = std::find_if(m_meshes.begin(), m_meshes.end(),
                              [&name](const std::shared_ptr<SurfaceMesh>& mesh) { return mesh->GetName() == name; });
    if (found == m_meshes.end())
        return;
    if (m_host)
        m_host->ShareMeshTransform(name, glm::mat4(1.0f));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_meshByName.erase(name);
    m_meshes.erase(found);
}

bool MeshSet::HasMeshes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_meshes.empty() || !m_pendingNames.empty();
}

std::shared_ptr<SurfaceMesh> MeshSet::GetMeshByName(const std::string& name) const
{
    auto found = m_meshByName.find(name);
    return found == m_meshByName.end() ? nullptr : found->second;
}

std::shared_ptr<SurfaceMesh> MeshSet::GetFirstSelectedMesh() const
{
    for (const std::shared_ptr<SurfaceMesh>& mesh : m_meshes)
        if (mesh->IsSelected())
            return mesh;
    return nullptr;
}

void MeshSet::AcceptNewMesh()
{
    uint64_t count = m_newMeshCount.load();
    while (count > 0 && !m_newMeshCount.compare_exchange_weak(count, count - 1))
    {
    }
}

void MeshSet::DiscardNewMeshes()
{
    std::shared_ptr<MeshManager> store = m_host ? m_host->GetMeshManager() : nullptr;
    if (store)
        store->AddRunningTasks(1);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (m_newMeshCount.load() > 0 && !m_meshes.empty())
        {
            std::shared_ptr<SurfaceMesh> last = m_meshes.back();
            last->SetPendingUpload(false);
            m_meshByName.erase(last->GetName());
            m_meshes.pop_back();
            m_newMeshCount -= 1;
        }
        m_newMeshCount = 0;
    }
    if (store)
    {
        store->AddRunningTasks(-1);
        store->ClearNewMeshColours();
    }
}

MeshSet::Box MeshSet::GetBounds() const
{
    Box bounds{glm::vec3(1.0e12f), glm::vec3(-1.0e24f)};
    for (const std::shared_ptr<SurfaceMesh>& mesh : m_meshes)
    {
        const glm::mat4 t = m_transform * mesh->GetTransform() * m_centring;
        const auto [boxMin, boxMax] = mesh->GetBoundingBox();
        const glm::vec3 half = (boxMax - boxMin) * 0.5f;
        const glm::vec3 centre = glm::vec3(t * glm::vec4((boxMin + boxMax) * 0.5f, 1.0f));
        float longest = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
            longest = std::max(longest, glm::length(glm::vec3(t[axis]) * half[axis]));
        const float r = 1.733f * longest;
        bounds.first = glm::min(bounds.first, centre - r);
        bounds.second = glm::max(bounds.second, centre + r);
    }
    return bounds;
}

void MeshSet::SetTransform(const glm::mat4& transform)
{
    m_transform = transform;
    if (std::shared_ptr<MeshManager> store = m_host ? m_host->GetMeshManager() : nullptr)
        store->SaveMeshSetTransform(transform);
}

glm::mat4 MeshSet::GetWorldTransform() const
{
    const glm::mat4 project = m_host ? m_host->GetProjectTransform() : glm::mat4(1.0f);
    return project * m_transform * m_centring;
}

glm::mat4 MeshSet::GetMeshWorldTransform(const std::shared_ptr<SurfaceMesh>& mesh) const
{
    return m_worldTransform * (mesh ? mesh->GetTransform() : glm::mat4(1.0f)) * m_centring;
}

void MeshSet::SaveMeshTransform(const glm::mat4& transform, const std::string& name)
{
    if (std::shared_ptr<MeshManager> store = m_host ? m_host->GetMeshManager() : nullptr)
        store->SaveMeshTransform(transform, name);
}

void MeshSet::ShareMeshTransforms()
{
    if (m_host)
        for (const std::shared_ptr<SurfaceMesh>& mesh : m_meshes)
            m_host->ShareMeshTransform(mesh->GetName(), mesh->GetTransform());
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pendingNames.empty())
        m_shareTransformsWhenLoaded = true;
}

void MeshSet::SendMeshTransform(const std::shared_ptr<SurfaceMesh>& mesh)
{
    if (!mesh || !m_host)
        return;
    if (m_host->GetWorldState() && m_host->IsSessionConnected())
        m_awaitedRoomEntries[mesh->GetName()] =
            SentToRoom{mesh->GetTransform(), std::chrono::steady_clock::now() + kRoomAnswerWait};
    m_host->ShareMeshTransform(mesh->GetName(), mesh->GetTransform());
}

void MeshSet::AwaitRoomTransform(const glm::mat4& sent)
{
    m_awaitedRoomTransform = SentToRoom{sent, std::chrono::steady_clock::now() + kRoomAnswerWait};
}

bool MeshSet::IsAwaitingRoomTransform(const glm::mat4& room)
{
    return StillAwaited(m_awaitedRoomTransform, room);
}

bool MeshSet::StillAwaited(std::optional<SentToRoom>& awaited, const glm::mat4& room)
{
    if (!awaited)
        return false;
    if (std::chrono::steady_clock::now() >= awaited->until)
    {
        awaited.reset();
        return false;
    }
    // The room may show the sent value early and then an older one again.
    return room != awaited->sent;
}

bool MeshSet::SetCutPlane(const glm::vec4& plane, int index)
{
    if (index < 0 || index >= kCutPlaneSlots)
    {
        LogMessage(LogWarning, "Cut plane %d refused: the surfaces have %d slots", index, kCutPlaneSlots);
        return false;
    }
    const glm::mat4 toOwn = glm::inverse(m_transform * m_centring);
    const glm::vec3 normal(plane);
    m_planePoints[size_t(index)] = toOwn * glm::vec4(-plane.w * normal, 1.0f);
    const glm::vec4 direction = toOwn * glm::vec4(normal, 0.0f);
    const float length = glm::length(direction);
    m_planeDirections[size_t(index)] = length > 0.0f ? direction / length : direction;
    return true;
}

void MeshSet::SetCutPlaneCount(int count)
{
    m_planeCount = std::clamp(count, 0, kCutPlaneSlots);
}

bool MeshSet::IsClipped(const glm::vec3& ownPoint) const
{
    for (int i = 0; i < m_planeCount; ++i)
        if (glm::dot(ownPoint - glm::vec3(m_planePoints[size_t(i)]), glm::vec3(m_planeDirections[size_t(i)])) < 0.0f)
            return true;
    return false;
}

bool MeshSet::IsInReview(const SurfaceMesh& mesh) const
{
    if (!m_currentReviewTag)
        return false;
    for (const std::shared_ptr<MeshTagRecord>& tag : mesh.GetTags())
        if (tag == m_currentReviewTag)
            return true;
    return false;
}

std::pair<float, std::shared_ptr<SurfaceMesh>> MeshSet::PickMeshAt(const glm::vec3& origin,
                                                                    const glm::vec3& direction)
{
    float best = std::numeric_limits<float>::max();
    std::shared_ptr<SurfaceMesh> hit;
    const glm::mat4 inverseCentring = glm::inverse(m_centring);
    for (const std::shared_ptr<SurfaceMesh>& mesh : m_meshes)
    {
        if (mesh->GetOpacity() == 0.0f || !mesh->IsVisible() || (m_reviewMode && !IsInReview(*mesh)))
            continue;
        const glm::mat4 toMesh = glm::inverse(GetMeshWorldTransform(mesh));
        const glm::vec3 o(toMesh * glm::vec4(origin, 1.0f));
        const glm::vec3 d(toMesh * glm::vec4(direction, 0.0f));
        const float t = mesh->RayCastDistance(o, d);
        if (!(t < best))
            continue;
        const glm::vec3 q(inverseCentring * mesh->GetTransform() * m_centring * glm::vec4(o + t * d, 1.0f));
        if (IsClipped(q))
            continue;
        best = t;
        hit = mesh;
    }
    return {best, hit};
}

void MeshSet::MarkMeshesInsideRoi()
{
    glm::vec3 min(0.0f);
    glm::vec3 max(0.0f);
    bool shown = false;
    if (m_host)
        m_host->GetRegionBox(min, max, shown);
    const bool hasRegion = min != glm::vec3(0.0f) || max != glm::vec3(0.0f);
    const glm::mat4 toOwn = glm::inverse(m_transform * m_centring);
    const glm::vec3 a(toOwn * glm::vec4(min, 1.0f));
    const glm::vec3 b(toOwn * glm::vec4(max, 1.0f));
    for (const std::shared_ptr<SurfaceMesh>& mesh : m_meshes)
    {
        mesh->SetVisible(true);
        // A region that is not shown limits nothing.
        if (hasRegion && shown && !mesh->IntersectsBox(a, b))
            mesh->SetVisible(false);
    }
}

void MeshSet::SetReviewMode(bool on)
{
    if (!m_host || !m_host->HasCurrentProject())
        return;
    m_reviewMode = on;
    std::shared_ptr<MeshManager> store = m_host->GetMeshManager();
    if (!store)
        return;
    for (const auto& [name, record] : store->GetMeshReviewStates())
        if (record && record->state == 0 && record != m_currentReviewTag)
            m_currentReviewTag = record;
}

bool MeshSet::SelectNextUnreviewedTag()
{
    if (!m_host || !m_host->HasCurrentProject())
        return false;
    std::shared_ptr<MeshManager> store = m_host->GetMeshManager();
    if (!store)
        return false;
    for (const auto& [name, record] : store->GetMeshReviewStates())
        if (record && record->state == 0 && record != m_currentReviewTag)
        {
            m_currentReviewTag = record;
            return true;
        }
    return false;
}

void MeshSet::SetCurrentReviewGrade(int grade)
{
    if (m_currentReviewTag && !m_currentReviewTag->name.empty())
        m_currentReviewTag->state = grade;
}

std::shared_ptr<SurfaceMesh> MeshSet::GetCurrentReviewMesh() const
{
    for (const std::shared_ptr<SurfaceMesh>& mesh : m_meshes)
        if (IsInReview(*mesh))
            return mesh;
    return nullptr;
}

glm::vec3 MeshSet::LabelColour(const std::string& name)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char c : name)
    {
        hash ^= static_cast<uint8_t>(c);
        hash *= 1099511628211ull;
    }
    return GetIndexedColor(static_cast<int32_t>(static_cast<uint32_t>(hash))) / 255.0f;
}

void MeshSet::Update(IMeshPlaceholderSink* placeholders, const glm::vec3& head, float dt)
{
    m_worldTransform = (m_host ? m_host->GetProjectTransform() : glm::mat4(1.0f)) * m_transform;

    std::map<std::string, glm::mat4> shared;
    StateSync::WorldState* state = m_host ? m_host->GetWorldState() : nullptr;
    const bool follow = m_host && (m_host->IsSessionConnected() || m_host->GetNarrationState() == 2);
    if (state && follow)
    {
        try
        {
            state->m_dynamicState.GetEntry(kSharedMeshTransformsSlot, shared);
        }
        catch (const std::exception& error)
        {
            LogMessage(LogError, "The shared mesh transforms could not be read: %s", error.what());
        }
    }
    for (const std::shared_ptr<SurfaceMesh>& mesh : m_meshes)
    {
        mesh->UpdateBounds(head, GetMeshWorldTransform(mesh));
        if (state && follow)
        {
            const glm::mat4 entry = shared.emplace(mesh->GetName(), glm::mat4(1.0f)).first->second;
            // An entry older than the mesh's last send is not followed.
            bool stale = false;
            if (const auto sent = m_awaitedRoomEntries.find(mesh->GetName()); sent != m_awaitedRoomEntries.end())
            {
                std::optional<SentToRoom> awaited = sent->second;
                stale = StillAwaited(awaited, entry);
                if (!awaited)
                    m_awaitedRoomEntries.erase(sent);
            }
            if (!stale && entry != mesh->GetTransform())
                mesh->SetTransform(entry);
        }
        if (mesh->IsPaintPending() && m_editMeshProgram)
        {
            const glm::mat4 toMesh = glm::inverse(GetMeshWorldTransform(mesh));
            const glm::vec3 centre(toMesh * glm::vec4(glm::vec3(m_paintStroke), 1.0f));
            const float scale = glm::length(glm::vec3(toMesh[0]));
            const float radius = scale * std::abs(m_paintStroke.w) * (m_paintStroke.w < 0.0f ? -1.0f : 1.0f);
            mesh->PaintVertices(m_editMeshProgram, glm::vec4(centre, radius), m_paintCounterBuffer, false);
        }
    }
    if (m_reviewMode && m_currentReviewTag)
        m_currentReviewTag->reviewSeconds += dt;

    if (placeholders)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const glm::mat4 local = m_transform * m_centring;
        for (const std::string& name : m_pendingNames)
            if (auto box = m_placeholders.find(name); box != m_placeholders.end())
                placeholders->AddWireBox(box->second.first, box->second.second, local, -1.0f, 0.002f,
                                         glm::ivec4(158, 43, 17, 255));
    }

    if (m_newMeshCount.load() > m_meshes.size())
        m_newMeshCount = static_cast<uint64_t>(
            std::count_if(m_meshes.begin(), m_meshes.end(),
                          [](const std::shared_ptr<SurfaceMesh>& mesh) { return mesh->IsPendingUpload(); }));
    SortMeshes();
}

void MeshSet::SortMeshes()
{
    const uint64_t newCount = std::min<uint64_t>(m_newMeshCount.load(), m_meshes.size());
    const auto end = m_meshes.end() - static_cast<std::ptrdiff_t>(newCount);
    std::sort(m_meshes.begin(), end, [](const std::shared_ptr<SurfaceMesh>& a, const std::shared_ptr<SurfaceMesh>& b) {
        return MeshDrawOrder()(*a, *b);
    });
}
