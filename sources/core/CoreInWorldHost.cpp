#include "core/CoreInWorldHost.h"

#include "core/Core.h"
#include "core/CoreSharedAnswers.h"
#include "inworld/LabelTextureFactory.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/MultiplayerClient.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqtexture/Clock.h"
#include "virtualdisplay/VirtualDisplay.h"
#include "vrselector/VRSelector.h"

uint64_t CoreInWorldHost::GetTimeMilliseconds() const
{
    return TQ::GetTimeMilliseconds();
}

bool CoreInWorldHost::IsHeadsetInUse() const
{
    const VRSelector* selector = m_core.GetVRSelector();
    return selector && selector->ShouldUseVirtualDisplay();
}

bool CoreInWorldHost::IsMuted() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client && client->GetIsMuted();
}

bool CoreInWorldHost::IsRecording() const
{
    return CoreSharedAnswers(m_core).GetNarrationState() == 1;
}

double CoreInWorldHost::GetSessionSeconds() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? client->GetTime() : 0.0;
}

bool CoreInWorldHost::IsMirrorModeEnabled() const
{
    return CoreSharedAnswers(m_core).GetMirrorMode();
}

bool CoreInWorldHost::GetScaleBarSource(HudScaleBarSource& source) const
{
    VoxelProject* project = BaseProject::ToVoxelProject(m_core.GetProject());
    if (!project)
        return false;
    source.projectPath = project->GetPathToProjectFile().string();
    source.voxelUnit = project->GetProjectFile().GetVoxelUnit();
    if (const ITransformation* transformation = project->GetTransformation())
    {
        source.modelTranslation = glm::vec3(transformation->GetTransform()[3]);
        source.modelScale = transformation->GetScale();
    }
    return true;
}

GeometryRenderer* CoreInWorldHost::GetGeometryRenderer() const
{
    return m_core.GetGeometryRenderer();
}

const TQ::Camera* CoreInWorldHost::GetCamera() const
{
    return m_core.GetCamera();
}

const TQ::VRWorldTransform* CoreInWorldHost::GetVRWorldTransform() const
{
    return m_core.GetVRWorldTransform();
}

ILabelTextureFactory* CoreInWorldHost::GetLabelTextureFactory() const
{
    return m_core.GetLabelTextureFactory();
}

void CoreInWorldHost::ShowPrompt(const std::string& text, const std::string& title, const std::string& firstLabel,
                                 const std::string& secondLabel, const std::string& thirdLabel,
                                 const std::function<void()>& first, const std::function<void()>& second,
                                 const std::function<void()>& third, const std::shared_ptr<TQ::Texture>& icon)
{
    MenuStateMachine* menus = m_core.GetMenuStateMachine();
    if (menus && menus->ShowPrompt(text, title, firstLabel, secondLabel, thirdLabel, first, second, third, icon))
        return;
    // The question was refused (another is up): it is dropped, and the next one may
    // show instead of waiting for an answer that cannot come.
    if (ConfirmationPrompt* prompt = m_core.GetConfirmationPrompt())
        prompt->Reset();
}

void CoreInWorldHost::SetViewVisible(int view, bool visible)
{
    if (VirtualDisplay* display = m_core.GetVirtualDisplay())
        display->SetViewVisible(view, visible);
}
