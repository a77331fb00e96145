#include "keyframes/KeyFrameManager.h"

#include "configsettings/ConfigManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "keyframes/CameraTrack.h"
#include "keyframes/KeyFrameInterpolation.h"
#include "keyframes/WorldStateSnapshot.h"
#include "keyframes/WorldStateTrack.h"
#include "projects/ITransformation.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
size_t Slot(bool attached)
{
    return attached ? 1 : 0;
}

int32_t RoundDownToTenthSecond(int32_t time)
{
    return time - time % 100;
}

// The rotation handle's axis in the world: its third rotation column, or the
// project's -Z axis while that is no number (before any spin axis was set).
glm::vec3 HandleAxis(const glm::mat4& handle, const ITransformation& transformation)
{
    const glm::vec3 axis = glm::normalize(glm::vec3(handle[2]));
    if (!std::isnan(axis.x))
        return axis;
    return glm::normalize(glm::vec3(transformation.GetCorrectedTransform() * glm::vec4(0, 0, -1, 0)));
}

// Times near the end of the range stay on it instead of wrapping.
int32_t ClampToTime(int64_t time)
{
    return static_cast<int32_t>(std::clamp<int64_t>(time, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
} // namespace

KeyFrameManager::KeyFrameManager(IKeyFrameHost* host)
    : m_host(host), m_cameraTrack(std::make_shared<CameraTrack>(host)),
      m_worldStateTrack(std::make_shared<WorldStateTrack>(host, this))
{
    if (m_host)
        m_host->SetHandleVisible(false);
}

KeyFrameManager::~KeyFrameManager() = default;

std::shared_ptr<ITrack> KeyFrameManager::GetKeyFrameTrack(int32_t index) const
{
    if (index == 0)
        return m_cameraTrack;
    if (index == 1)
        return m_worldStateTrack;
    return nullptr;
}

int32_t KeyFrameManager::GetEndTime() const
{
    int32_t end = std::max(0, m_worldStateTrack->GetEndTime());
    if (m_playIntroSequence)
        end = std::max(end, m_cameraTrack->GetEndTime());
    return end;
}

void KeyFrameManager::ApplyTracks()
{
    if (m_playIntroSequence)
        m_cameraTrack->ApplyKeyFrame(m_time);
    else
        m_worldStateTrack->ApplyKeyFrame(m_time);
}

void KeyFrameManager::Update(float dt)
{
    if (!m_areKeyFramesActive)
        return;
    const bool playing = m_playIntroSequence || m_playKeyFrameSequence;
    if (playing)
    {
        ApplyTracks();
        const float x = dt * 1000.0f + m_remainder;
        // A frame time that is no number, or longer than the time line, moves nothing.
        if (std::isfinite(x) && std::abs(x) < 1.0e9f)
        {
            const int32_t whole = static_cast<int32_t>(x);
            m_time = ClampToTime(int64_t(m_time) + whole);
            m_remainder = x - static_cast<float>(whole);
        }
        if (m_host && m_host->ShouldUseVirtualDisplay() && !m_playIntroSequence)
            DrawKeyFrames();
        const int32_t end = m_playIntroSequence ? m_cameraTrack->GetEndTime() : m_worldStateTrack->GetEndTime();
        if (m_time > end)
            m_time = 0;
        LoadFrameAtTime();
    }
    else if (!m_isCapturing && !m_shouldStartCapture)
    {
        m_worldStateTrack->Draw(m_time);
    }
    UpdateRotationHandle();
}

void KeyFrameManager::UpdateRotationHandle()
{
    ITransformation* transformation = m_host && m_host->HasProject() ? m_host->GetProjectTransformation() : nullptr;
    if (!transformation)
        return;
    const glm::mat4 handle = m_host->GetHandleTransform();
    const glm::vec3 p = transformation->TransformPointToLocal(glm::vec3(handle[3]));
    const bool held = m_host->IsHandleHeld();

    if (m_showRotationHandle && !m_isCapturing)
    {
        if (GeometryRenderer* renderer = m_host->GetProjectGeometryRenderer())
        {
            const glm::ivec3 accent(m_host->GetAccentColor() * 255.0f);
            const glm::vec3 d = HandleAxis(handle, *transformation);
            if (held)
                renderer->AddVertex(p, 0.007f, glm::ivec4(255, 175, 0, 255));
            renderer->AddOpaqueVertex(p, 0.005f, accent);
            renderer->CommitPoints();
            renderer->AddOpaqueVertex(p, 0.002f, accent);
            renderer->AddOpaqueVertex(p + 0.05f * d, 0.002f, accent);
            renderer->CommitLines();
            renderer->AddOpaqueVertex(p + 0.04f * d, 0.007f, accent);
            renderer->AddOpaqueVertex(p + 0.055f * d, 0.0001f, accent);
            renderer->CommitCylinders();
            int width = 0;
            int height = 0;
            if (const std::shared_ptr<TQ::Texture> label = m_host->GetPivotLabel(width, height))
            {
                renderer->SetTexture(label, glm::ivec2(width, height), glm::ivec2(width / 2, height / 2));
                renderer->AddVertex(p - 0.025f * d, 0.00025f, glm::ivec4(255, 255, 255, 255));
                renderer->CommitBillboards();
            }
        }
    }

    if (held)
    {
        m_handleWasHeld = true;
        return;
    }
    if (m_handleWasHeld)
    {
        m_handleWasHeld = false;
        m_host->UpdateRotationPoint(p);
        m_host->UpdateRotationDirection(
            glm::normalize(glm::vec3(transformation->GetCorrectedInverseTransform() * glm::vec4(glm::vec3(handle[2]), 0.0f))));
        m_worldStateTrack->AddKeyFrameWithState(m_time, 0, false);
        return;
    }
    if (const StateSync::WorldState* live = m_host->GetWorldState())
    {
        const glm::vec3 point = KeyFrames::ReadGlobal<glm::vec3>(*live, KeyFrames::kRotationPointOffset);
        const glm::vec3 direction = KeyFrames::ReadGlobal<glm::vec3>(*live, KeyFrames::kRotationDirectionOffset);
        const glm::vec3 position = transformation->TransformPointToWorld(point);
        const glm::vec3 axis =
            glm::normalize(glm::vec3(transformation->GetCorrectedTransform() * glm::vec4(direction, 0.0f)));
        m_host->SetHandleTransform(glm::translate(glm::mat4(1.0f), position) *
                                   KeyFrames::RotationBetweenDirections(axis, glm::vec3(0.0f, 0.0f, 1.0f)));
    }
}

void KeyFrameManager::UpdateTotalTime()
{
    const int64_t margin = static_cast<int64_t>(static_cast<double>(m_totalTime) * 0.05);
    m_totalTime = ClampToTime(std::max<int64_t>(
        {kMinimumTotalTime, int64_t(m_time) + margin, int64_t(m_worldStateTrack->GetEndTime()) + margin}));
}

void KeyFrameManager::SetTime(int32_t time, bool apply)
{
    if (time < 0)
        return;
    m_lastTime = m_time;
    m_time = time;
    UpdateTotalTime();
    if (apply)
        ApplyTracks();
    LoadFrameAtTime();
}

void KeyFrameManager::JumpTimeToKeyFrame(int32_t track, bool forward)
{
    const std::shared_ptr<ITrack> keys = GetKeyFrameTrack(track);
    if (!keys)
        return;
    const std::map<int32_t, int32_t> spans = keys->GetKeyFrames();
    if (spans.empty())
        return;
    int32_t start = 0;
    if (forward)
    {
        auto next = spans.upper_bound(m_time);
        start = next == spans.end() ? spans.begin()->first : next->first;
    }
    else
    {
        auto before = spans.lower_bound(m_time);
        start = before == spans.begin() ? spans.rbegin()->first : std::prev(before)->first;
    }
    SetTime(start, true);
}

void KeyFrameManager::SetTimeAndMoveKeyFrame(int32_t track, int32_t newTime)
{
    const std::shared_ptr<ITrack> keys = GetKeyFrameTrack(track);
    if (!keys)
        return;
    const KeyFrameSpan span = keys->GetKeyFrameTime(m_time);
    const int64_t target = int64_t(span.start) + (int64_t(newTime) - m_time);
    // A key moved off the time line is refused like a move before 0.
    if (target != ClampToTime(target))
        return;
    const int32_t movedStart = static_cast<int32_t>(target);
    if (!keys->MoveKeyFrame(span.start, movedStart, span.hold))
        return;
    // Accepted moves start at 0 or later, so the shift fits the time line.
    const int32_t delta = movedStart - span.start;
    if (newTime >= 0)
    {
        m_lastTime = m_time;
        m_time = newTime;
        UpdateTotalTime();
        LoadFrameAtTime();
    }

    // The keys behind the moved one follow it; the far end moves first so that no key
    // runs into its neighbour.
    std::vector<std::pair<int32_t, int32_t>> later;
    for (const auto& [start, hold] : keys->GetKeyFrames())
        if (start > movedStart)
            later.emplace_back(start, hold);
    if (delta > 0)
        std::reverse(later.begin(), later.end());
    for (const auto& [start, hold] : later)
        keys->MoveKeyFrame(start, ClampToTime(int64_t(start) + delta), hold);
}

KeyFrameSpan KeyFrameManager::GetKeyFrameTime(int32_t track) const
{
    const std::shared_ptr<ITrack> keys = GetKeyFrameTrack(track);
    return keys ? keys->GetKeyFrameTime(m_time) : KeyFrameSpan{};
}

void KeyFrameManager::DeleteCurrentKeyFrame(int32_t track)
{
    if (const std::shared_ptr<ITrack> keys = GetKeyFrameTrack(track))
        keys->DeleteKeyFrame(m_time);
}

void KeyFrameManager::DeleteAllKeyFrames()
{
    m_worldStateTrack->Clear();
    if (m_host && m_host->HasProject())
        m_host->ResetROI();
    m_lastTime = m_time;
    m_time = 0;
    UpdateTotalTime();
    ApplyTracks();
    LoadFrameAtTime();
}

void KeyFrameManager::ResetUserKeyFrames()
{
    m_worldStateTrack->Clear();
    m_totalTime = kMinimumTotalTime;
    m_playKeyFrameSequence = false;
    m_time = 0;
    m_menusDirty = {true, true};
}

void KeyFrameManager::InjectDB(ProjectIO::DBAccessor db)
{
    m_store = db;
    m_worldStateTrack->Load(std::move(db));
}

void KeyFrameManager::SetPlayIntroSequence(bool play)
{
    m_playIntroSequence = play;
    if (!play)
        m_time = 0;
}

void KeyFrameManager::SetPlayKeyFrameSequence(bool play)
{
    m_playKeyFrameSequence = play;
    if (play)
        m_areKeyFramesActive = true;
    else
        m_time = RoundDownToTenthSecond(m_time);
}

void KeyFrameManager::SetAreMenusDirty(bool first, bool second)
{
    m_menusDirty = {first, second};
    if (first || second)
        UpdateTotalTime();
}

void KeyFrameManager::SetShowRotationHandle(bool show)
{
    m_showRotationHandle = show;
    if (m_host)
        m_host->SetHandleVisible(show);
}

void KeyFrameManager::SetIsCapturing(bool on)
{
    m_isCapturing = on;
    if (!m_host)
        return;
    const bool highQuality = ConfigManager::GetBoolVariable("useHighDataQuality");
    const bool hasProject = m_host->HasVolumeProject(false);
    if (!on)
    {
        m_time = RoundDownToTenthSecond(m_time);
        for (const bool attached : {false, true})
        {
            if (!m_host->HasVolumeProject(attached))
                continue;
            m_host->SetForceHighRes(attached, false);
            RecoverStrideAndFoveation(attached);
        }
    }
    else if (highQuality && hasProject)
    {
        m_host->CloseMenus();
        for (const bool attached : {false, true})
        {
            if (!m_host->HasVolumeProject(attached))
                continue;
            m_host->SetForceHighRes(attached, true);
            SaveStrideAndFoveation(attached);
            m_host->SetDistortion(attached, false);
        }
    }
    if (highQuality)
        m_host->TrySetVRState(0);
}

void KeyFrameManager::SaveStrideAndFoveation(bool attached)
{
    if (!m_host || !m_host->HasVolumeProject(attached))
        return;
    float current = 0.0f;
    float alternative = 0.0f;
    if (m_host->GetPerformance(attached, current, alternative))
    {
        m_savedPerformance[Slot(attached)] = current;
        m_host->SetPerformance(attached, alternative);
    }
    m_savedDistortion[Slot(attached)] = m_host->GetDistortion(attached);
    m_hasSavedDistortion[Slot(attached)] = true;
}

void KeyFrameManager::RecoverStrideAndFoveation(bool attached)
{
    if (!m_host || !m_host->HasVolumeProject(attached))
        return;
    float& saved = m_savedPerformance[Slot(attached)];
    if (saved != -1.0f)
    {
        m_host->SetPerformance(attached, saved);
        saved = -1.0f;
    }
    // A capture that saved nothing leaves the user's distortion setting alone.
    if (m_hasSavedDistortion[Slot(attached)])
    {
        m_host->SetDistortion(attached, m_savedDistortion[Slot(attached)]);
        m_hasSavedDistortion[Slot(attached)] = false;
    }
}

int KeyFrameManager::GetProjectSlot(const VoxelProject* project) const
{
    return m_host ? m_host->GetProjectSlot(project) : -1;
}

glm::vec3 KeyFrameManager::GetRotationDirection() const
{
    ITransformation* transformation = m_host && m_host->HasProject() ? m_host->GetProjectTransformation() : nullptr;
    if (!transformation)
        return glm::vec3(0.0f);
    const glm::vec4 axis(HandleAxis(m_host->GetHandleTransform(), *transformation), 0.0f);
    return glm::normalize(glm::vec3(transformation->GetCorrectedInverseTransform() * axis));
}

void KeyFrameManager::ResetCameraTransformation()
{
    m_playIntroSequence = false;
    if (!m_host)
        return;
    const int clientState = m_host->GetClientState();
    TQ::Camera* camera = m_host->GetCamera();
    TQ::VRWorldTransform* world = m_host->GetVRWorldTransform();
    if (!camera || !world)
        return;
    // At the desk the viewer is the user's own, in a room as alone.
    if (!m_host->ShouldUseVirtualDisplay())
    {
        world->SetRotation(0.0f);
        camera->SetDirection(glm::vec3(0.0f, 1.0f, 0.0f));
        world->SetPosition(glm::vec3(0.0f, -1.5f, 1.5f));
        return;
    }
    if (m_isCapturing || clientState == 2 || m_host->IsDroneEnabled())
        return;

    float top = 0.0f;
    if (m_host->HasProject())
    {
        if (ITransformation* transformation = m_host->GetProjectTransformation())
        {
            transformation->Reset();
            top = transformation->TransformPointToWorld(transformation->GetBoundingBox().max).y;
        }
    }
    const float z = m_host->GetVRDeviceState() == 2 ? world->GetPosition().z : 0.0f;

    const glm::vec3 direction = camera->GetDirection();
    const glm::vec2 flat = glm::normalize(glm::vec2(direction.x, direction.y));
    const float a = std::acos(std::clamp(flat.y, -1.0f, 1.0f));
    const glm::vec2 turned(flat.x * std::cos(a) - flat.y * std::sin(a), flat.x * std::sin(a) + flat.y * std::cos(a));
    const float turn = (std::abs(turned.x) < 0.0001f && std::abs(turned.y - 1.0f) < 0.0001f) ? a : -a;

    world->SetRotation(world->GetRotation() + turn);
    world->SetPosition(glm::vec3(0.0f, 0.0f, z));
    const glm::vec3 head = world->GetHeadPosition();
    world->SetPosition(glm::vec3(-head.x, -head.y - (top + 0.5f), z));
}

void KeyFrameManager::LoadFrameAtTime()
{
    if (!m_host || !m_host->HasVolumeProject(false))
        return;
    const float seconds = static_cast<float>(m_time) * 0.001f;
    const int fP = static_cast<int>(m_host->GetFrameHz(false) * seconds);
    if (m_host->HasVolumeProject(true))
    {
        const int fA = static_cast<int>(m_host->GetFrameHz(true) * seconds);
        const int n = std::max(m_host->GetFrameCount(false), m_host->GetFrameCount(true));
        // Without time points there is nothing to load.
        if (n <= 0)
            return;
        if (fP >= 0)
            m_host->LoadFrame(false, fP % n);
        if (fA >= 0)
            m_host->LoadFrame(true, fA % n);
        return;
    }
    const int n = m_host->GetFrameCount(false);
    if (n > 0 && fP >= 0)
        m_host->LoadFrame(false, fP % n);
}

void KeyFrameManager::DrawKeyFrames()
{
    m_worldStateTrack->Draw(m_time);
}
