#include "foundation/measuringtoolmanager/MeasuringToolManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/measuringtoolmanager/MeasurementHost.h"
#include "foundation/measuringtoolmanager/MeasurementKeys.h"
#include "interactiveobject/InteractivePointDualTransformation.h"
#include "interactiveobject/ObjectScene.h"
#include "tqframework/logging/Logging.h"

#include <exception>

namespace
{
constexpr char kSceneKey[] = "Default";
// Labels sit this far from their point towards -z in the room.
const glm::vec4 kLabelOffset(0.0f, 0.0f, -0.012f, 0.0f);

glm::vec3 Apply(const glm::mat4& matrix, const glm::vec3& point)
{
    return glm::vec3(matrix * glm::vec4(point, 1.0f));
}
} // namespace

void MeasuringToolManager::CreateLabel(int32_t number, const glm::vec3& room, const glm::vec3& local)
{
    auto label = std::make_shared<InteractivePointDualTransformation>(number);
    // Placed directly: the hook is not run for the first placement.
    label->m_rotation = glm::mat4(1.0f);
    label->m_position = room;
    label->SetSecondTransform(local, glm::mat4(1.0f));
    label->SetRadius(0.01f);
    label->m_enabled = true;

    // The label is only ever called while it is in the store's list: RemoveLabel
    // replaces both callbacks before the store lets it go.
    InteractivePointDualTransformation* self = label.get();
    label->SetPlacementHook([this, self] {
        MeasurementPlacement placement;
        if (m_host && m_host->GetPlacement(placement))
            self->SetSecondTransform(Apply(placement.toLocal, self->GetPosition()), glm::mat4(1.0f));
    });
    // A moved label is stored whatever the write gate says.
    const glm::vec3 voxelSize = GetVoxelSize();
    ProjectIO::DBAccessor db = m_db;
    label->SetOnRelease([db, voxelSize, self]() mutable {
        std::string key;
        if (db.IsOpen() &&
            db.MakeKey(MeasurementKeys::kLabelPrefix + std::to_string(self->GetNumber()), key))
            db.PutVec3(key, self->GetSecondPosition() / voxelSize);
    });

    if (ObjectScene* scene = m_host ? m_host->GetObjectScene() : nullptr)
        scene->Add(label, kSceneKey);
    m_labels.push_back(std::move(label));
}

void MeasuringToolManager::CreateLoadedLabel(int32_t number, const Measurement& measurement,
                                             const glm::vec3& voxelSize)
{
    if (!m_host)
        return;
    MeasurementPlacement placement;
    m_host->GetPlacement(placement);
    std::string key;
    glm::vec3 local(0.0f);
    if (m_db.MakeKey(MeasurementKeys::kLabelPrefix + std::to_string(number), key))
    {
        try
        {
            local = m_db.Read(key, glm::vec3(0.0f)) * voxelSize;
        }
        catch (const std::exception& e)
        {
            LogMessage(2, "Measurement label \"%s\" is damaged (%s); it is placed afresh", key.c_str(), e.what());
        }
    }
    // No stored position: beside the last anchor, offset as a new label would be.
    if (local == glm::vec3(0.0f))
        local = measurement.back().position + glm::vec3(placement.toLocal * kLabelOffset);
    CreateLabel(number, Apply(placement.toRoom, local), local);
}

void MeasuringToolManager::RemoveLabel(const std::shared_ptr<InteractivePointDualTransformation>& label)
{
    if (ObjectScene* scene = m_host ? m_host->GetObjectScene() : nullptr)
        scene->Remove(label, kSceneKey);
    // Whoever still holds the label can no longer reach the store through it.
    label->SetPlacementHook([] {});
    label->SetOnRelease(nullptr);
}

void MeasuringToolManager::RemoveLabels()
{
    for (const auto& label : m_labels)
        RemoveLabel(label);
    m_labels.clear();
}

void MeasuringToolManager::SetLabelPosition(glm::vec3 point)
{
    if (!m_host || m_host->IsClientActive() || m_labels.size() + 1 != m_distances.size())
        return;
    MeasurementPlacement placement;
    m_host->GetPlacement(placement);
    const glm::vec3 room = Apply(placement.toRoom, point) + glm::vec3(kLabelOffset);
    const glm::vec3 local = Apply(placement.toLocal, room);
    const int32_t number = static_cast<int32_t>(m_distances.size());
    CreateLabel(number, room, local);
    if (!ConfigManager::GetBoolVariable("demoMode"))
    {
        std::string key;
        if (m_db.IsOpen() && m_db.MakeKey(MeasurementKeys::kLabelPrefix + std::to_string(number), key))
            m_db.PutVec3(key, local / GetVoxelSize());
    }
}
