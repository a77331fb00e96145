// Tile pictures load in the background: the worker turns the library's text into
// checked pixels, the frame thread makes the texture, a few pictures a frame (see
// PendingPictures). Completions hold the menu's queue and the tile's material only
// weakly, so a menu or tile deleted meanwhile is never touched, and the generation
// check drops pictures made for a list that has been replaced.

#include "menustates/mainmenu/MainMenuState.h"

#include "datalibraries/VolumeLibrary.h"
#include "menustates/mainmenu/MainMenuHost.h"
#include "menustates/mainmenu/PendingPictures.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqmaterials/Material.h"

#include <memory>

void MainMenuState::SetPicture(const std::shared_ptr<TQ::MaterialInstance>& thumbnail, const TQ::TexturePtr& texture)
{
    if (!thumbnail || !texture)
        return;
    std::vector<TQ::TexturePtr>& textures = thumbnail->GetTextures();
    if (textures.empty())
        textures.push_back(texture);
    else
        textures[0] = texture;
}

std::optional<TQ::ThumbnailImage> MainMenuState::DecodeProjectThumbnail(const std::string& text)
{
    return TQ::DecodeThumbnailText(text);
}

void MainMenuState::ApplyProjectThumbnail(const std::optional<TQ::ThumbnailImage>& image,
                                          const std::shared_ptr<TQ::MaterialInstance>& thumbnail, uint8_t generation)
{
    // Pictures that are not images, or too large to decode, keep the placeholder.
    if (generation != s_menuItemGeneration || !image)
        return;
    SetPicture(thumbnail, TQ::CreateThumbnailTexture(*image));
}

void MainMenuState::ApplyPresentationThumbnail(IMainMenuHost& host,
                                               const std::shared_ptr<TQ::MaterialInstance>& thumbnail,
                                               const std::string& path, uint8_t generation)
{
    if (generation != s_menuItemGeneration)
        return;
    if (const std::optional<TQ::ThumbnailImage> image = host.GetPresentationThumbnail(path))
        SetPicture(thumbnail, TQ::CreateThumbnailTexture(*image));
}

size_t MainMenuState::GetWaitingPictureCount() const
{
    return m_pendingPictures->Size();
}

void MainMenuState::StartThumbnailLoad(const MainMenuListItem& item,
                                       const std::shared_ptr<TQ::MaterialInstance>& thumbnail)
{
    const uint8_t generation = s_menuItemGeneration;
    const std::weak_ptr<TQ::MaterialInstance> target = thumbnail;
    const std::weak_ptr<PendingPictures> queue = m_pendingPictures;
    if (item.IsProject())
    {
        const VolumeLibrary* library = m_mainHost.GetVolumeLibrary();
        std::string text = library ? library->GetEntry(item.name).thumbnail : std::string();
        if (text.empty())
            return;
        TaskManager::GetInstance().PushBack(
            new Task([text = std::move(text), target, queue, generation](Task::OnComplete& complete) {
                auto image = std::make_shared<const std::optional<TQ::ThumbnailImage>>(DecodeProjectThumbnail(text));
                complete = [image, target, queue, generation]() {
                    if (const std::shared_ptr<PendingPictures> pending = queue.lock())
                        pending->Add([image, target, generation]() {
                            if (const std::shared_ptr<TQ::MaterialInstance> live = target.lock())
                                ApplyProjectThumbnail(*image, live, generation);
                        });
                };
            }));
        return;
    }
    if (item.kind != MainMenuItemKind::Presentation)
        return;
    IMainMenuHost* host = &m_mainHost;
    TaskManager::GetInstance().PushBack(
        new Task([host, target, queue, path = item.path, generation](Task::OnComplete& complete) {
            complete = [host, target, queue, path, generation]() {
                if (const std::shared_ptr<PendingPictures> pending = queue.lock())
                    pending->Add([host, target, path, generation]() {
                        if (const std::shared_ptr<TQ::MaterialInstance> live = target.lock())
                            ApplyPresentationThumbnail(*host, live, path, generation);
                    });
            };
        }));
}
