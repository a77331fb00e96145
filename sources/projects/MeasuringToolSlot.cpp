#include "projects/MeasuringToolSlot.h"

#include "configsettings/ConfigManager.h"
#include "foundation/measuringtoolmanager/MeasuringToolManager.h"
#include "interactiveobject/InteractiveCuboidDualTransformation.h"
#include "interactiveobject/ObjectScene.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"
#include "statesync/WorldState.h"

namespace
{
constexpr char kSceneKey[] = "Default";
// The world-state slots of the angle and length lists.
constexpr int kAngleSlot = 14;
constexpr int kLengthSlot = 15;
} // namespace

MeasuringToolSlot::MeasuringToolSlot(std::shared_ptr<MeasuringToolManager> store, BaseProject& project)
    : m_store(std::move(store)), m_project(project)
{
    m_store->InjectCore(this);
}

MeasuringToolSlot::~MeasuringToolSlot()
{
    if (ObjectScene* scene = GetObjectScene())
        scene->Remove(m_store->GetScaleBar(), kSceneKey);
    m_store->InjectCore(nullptr);
}

void MeasuringToolSlot::InjectDB(ProjectIO::DBAccessor& db)
{
    m_store->InjectDB(db);
}

void MeasuringToolSlot::Update(float /*seconds*/, GeometryRenderer& front, BaseProject& /*project*/)
{
    m_store->Update(front);
}

bool MeasuringToolSlot::IsClientActive() const
{
    return m_project.GetHost() && m_project.GetHost()->IsClientActive();
}

bool MeasuringToolSlot::IsSessionConnected() const
{
    return m_project.GetHost() && m_project.GetHost()->IsMultiplayerConnected();
}

bool MeasuringToolSlot::IsNarrating() const
{
    const int state = m_project.GetHost() ? m_project.GetHost()->GetNarrationState() : 0;
    return state == 2 || state == 3;
}

bool MeasuringToolSlot::IsCurrentProject() const
{
    return m_project.GetIsCurrent();
}

bool MeasuringToolSlot::GetPlacement(MeasurementPlacement& placement) const
{
    const ITransformation* transformation = m_project.GetTransformation();
    if (!transformation)
        return false;
    placement.toRoom = transformation->GetCorrectedTransform();
    placement.toLocal = transformation->GetCorrectedInverseTransform();
    placement.scale = transformation->GetScale();
    placement.boundsMin = transformation->GetBoundingBox().min;
    placement.unit = m_project.GetProjectUnit();
    return true;
}

bool MeasuringToolSlot::GetChangedSharedLists(std::string& angles, std::string& lengths) const
{
    const StateSync::WorldState* state = m_project.GetHost() ? m_project.GetHost()->GetWorldState() : nullptr;
    if (!state || !state->m_hasChanged)
        return false;
    angles = state->m_dynamicState.GetSlotBytes(kAngleSlot);
    lengths = state->m_dynamicState.GetSlotBytes(kLengthSlot);
    return true;
}

void MeasuringToolSlot::ShareAngles(const std::vector<MeasurementAngle>& angles)
{
    if (IProjectSharing* sharing = m_project.GetHost() ? m_project.GetHost()->GetSharing() : nullptr)
        sharing->UpdateAngleMeasurements(angles);
}

void MeasuringToolSlot::ShareLengths(const std::vector<std::vector<MeasurementAnchor>>& measurements)
{
    if (IProjectSharing* sharing = m_project.GetHost() ? m_project.GetHost()->GetSharing() : nullptr)
        sharing->UpdateLengthMeasurements(measurements);
}

ObjectScene* MeasuringToolSlot::GetObjectScene()
{
    return m_project.GetHost() ? m_project.GetHost()->GetObjectScene() : nullptr;
}

ILabelTextureFactory* MeasuringToolSlot::GetLabelTextureFactory()
{
    return m_project.GetHost() ? m_project.GetHost()->GetLabelTextureFactory() : nullptr;
}

void BaseProject::RefreshScaleBar()
{
    ObjectScene* scene = m_host ? m_host->GetObjectScene() : nullptr;
    if (!scene)
        return;
    const std::shared_ptr<InteractiveCuboidDualTransformation> bar = m_measuringToolManager->GetScaleBar();
    scene->Remove(bar, kSceneKey);
    if (ConfigManager::GetBoolVariable("scaleBar") && GetIsCurrent() && !m_host->IsMultiplayerConnected())
    {
        m_measuringToolManager->PlaceScaleBar();
        scene->Add(bar, kSceneKey);
    }
}
