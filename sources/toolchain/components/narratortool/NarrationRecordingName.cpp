#include "toolchain/components/narratortool/NarrationRecordingName.h"

#include "core/Core.h"
#include "datalibraries/SafeFileName.h"
#include "inworld/Teleprompter.h"
#include "narration/player/NarrationPlayer.h"
#include "projects/BaseProject.h"

std::string NarrationRecordingName(const Core* core)
{
    std::string name;
    const Teleprompter* teleprompter = core ? core->GetTeleprompter() : nullptr;
    if (teleprompter && teleprompter->GetIsEnabled() && !teleprompter->GetScriptNames().empty())
        name = DataLibraries::SafeFileName(teleprompter->GetCurrentScriptName());
    else if (const BaseProject* project = core ? core->GetProject() : nullptr)
        name = DataLibraries::SafeFileName(project->GetProjectName());
    return name.empty() ? NarrationPlayer::GetTimeStampFilename() : name;
}
