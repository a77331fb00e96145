#include "core/CoreTrainingPresentations.h"

#include "core/Core.h"
#include "presentations/player/PresentationManager.h"

void CoreTrainingPresentations::StopPlaying()
{
    if (PresentationManager* presentations = m_core.GetPresentationManager())
        presentations->StopPlaying(false);
}

bool CoreTrainingPresentations::PlayPresentation(const std::string& path)
{
    PresentationManager* presentations = m_core.GetPresentationManager();
    // A path, not a library name: the file form of the player.
    return presentations && presentations->PlayPresentation(boost::filesystem::path(path));
}
