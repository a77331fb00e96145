#include "core/CoreSlidesHost.h"

#include "core/Core.h"
#include "multiplayer/MultiplayerClient.h"
#include "narration/player/NarrationPlayer.h"
#include "presentations/player/PresentationManager.h"
#include "room/RoomManager.h"
#include "slides/LibraryPreview.h"
#include "statesync/WorldState.h"
#include "tqframework/tqtexture/TextureManager.h"

SupplementalLibrary* CoreSlidesHost::GetSupplementalLibrary() const
{
    return m_core.GetSupplementalLibrary();
}

SupplementalFileManager* CoreSlidesHost::GetSupplementalFileManager() const
{
    return m_core.GetSupplementalFileManager();
}

void CoreSlidesHost::DisplayRaster(const Raster& picture, bool keep)
{
    if (RoomManager* room = m_core.GetRoom())
        room->DisplayRaster(picture, keep);
}

void CoreSlidesHost::SetDisplayState(int state)
{
    if (RoomManager* room = m_core.GetRoom())
        room->SetDisplayState(state);
}

int CoreSlidesHost::GetMultiplayerState() const
{
    const MultiplayerClient* client = m_core.GetMultiplayerClient();
    return client ? static_cast<int>(client->GetState()) : 0;
}

void CoreSlidesHost::UpdateSupplementalImage(const std::string& name, TQ::FileHandle image)
{
    if (MultiplayerClient* client = m_core.GetMultiplayerClient())
        client->UpdateSupplementalImage(name, std::move(image));
}

std::string CoreSlidesHost::GetSharedImageName() const
{
    const StateSync::WorldState* state = m_core.GetWorldState();
    return state ? state->m_supplementalImageName : std::string();
}

TQ::FileHandle CoreSlidesHost::GetSharedImage() const
{
    const StateSync::WorldState* state = m_core.GetWorldState();
    return state ? state->m_supplementalImage : TQ::FileHandle();
}

int CoreSlidesHost::GetNarrationState() const
{
    const NarrationPlayer* player = m_core.GetNarrationPlayer();
    return player ? player->GetState() : 0;
}

void CoreSlidesHost::RequireSupplementalFile(const std::string& name)
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->RequireSupplementalFile(name);
}

void CoreSlidesHost::StopNarration()
{
    if (NarrationPlayer* player = m_core.GetNarrationPlayer())
        player->StopPlaying();
}

int CoreSlidesHost::GetPresentationState() const
{
    const PresentationManager* presentations = m_core.GetPresentationManager();
    return presentations ? presentations->GetState() : 0;
}

PresentationFile CoreSlidesHost::GetCurrentPresentation() const
{
    const PresentationManager* presentations = m_core.GetPresentationManager();
    return presentations ? presentations->GetCurrentPresentation() : PresentationFile();
}

boost::filesystem::path CoreSlidesHost::GetCurrentPresentationFilePath() const
{
    const PresentationManager* presentations = m_core.GetPresentationManager();
    return presentations ? presentations->GetCurrentPresentationFilePath() : boost::filesystem::path();
}

void CoreSlidesHost::StopPresentation(bool pendingPlay)
{
    if (PresentationManager* presentations = m_core.GetPresentationManager())
        presentations->StopPlaying(pendingPlay);
}

bool CoreSlidesHost::PlayPresentation(const std::string& name, int startIndex)
{
    PresentationManager* presentations = m_core.GetPresentationManager();
    return presentations && presentations->PlayPresentation(name, startIndex);
}

CardManager* CoreSlidesHost::GetCardManager() const
{
    return m_core.GetCardManager();
}

ImageRender* CoreSlidesHost::GetImageRender() const
{
    return m_core.GetImageRender();
}

ObjectScene* CoreSlidesHost::GetObjectScene() const
{
    return m_core.GetObjectScene();
}

std::shared_ptr<TQ::Texture> CoreSlidesHost::GetResourceTexture(const std::string& name) const
{
    return TextureManager::GetInstance().GetTexture(name, true);
}

void CoreSlidesHost::MarkSlidePreviewDirty()
{
    if (Preview* preview = m_core.GetLibraryPreview())
        preview->SetIsDirty(true);
}
