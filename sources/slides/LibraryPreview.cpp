#include "slides/LibraryPreview.h"

#include "datalibraries/CardRecord.h"
#include "datalibraries/SupplementalLibrary.h"
#include "foundation/voxels/raster/Raster.h"
#include "inworld/ImagePanel.h"
#include "inworld/ImageRender.h"
#include "interactiveobject/InteractiveObject.h"
#include "interactiveobject/ObjectScene.h"
#include "slides/SlideCards.h"
#include "slides/SlidePicture.h"
#include "slides/SlidesHost.h"
#include "slides/SupplementalFileManager.h"
#include "slides/ThumbnailUpload.h"
#include "tqframework/Texture.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

namespace
{
std::vector<boost::filesystem::path> ActiveSlides(const ISlidesHost& host)
{
    const SupplementalLibrary* library = host.GetSupplementalLibrary();
    return library ? library->GetActiveFilesList() : std::vector<boost::filesystem::path>();
}
} // namespace

LibraryPreview::~LibraryPreview() = default;

int LibraryPreview::SlideCount() const
{
    return m_host ? static_cast<int>(ActiveSlides(*m_host).size()) : 0;
}

void LibraryPreview::LoadIfNeeded(float /*dt*/)
{
    if (m_isShown && m_isDirty)
        Load();
}

void LibraryPreview::Next()
{
    if (!m_host || !m_host->GetSupplementalFileManager())
        return;
    const int count = SlideCount();
    Select((m_host->GetSupplementalFileManager()->GetSlideIndex() + 1) % (count + 1));
}

void LibraryPreview::Previous()
{
    if (!m_host || !m_host->GetSupplementalFileManager())
        return;
    const int count = SlideCount();
    Select((m_host->GetSupplementalFileManager()->GetSlideIndex() + count) % (count + 1));
}

void LibraryPreview::Select(int index)
{
    m_host->GetSupplementalFileManager()->SetSlideIndex(index);
    if (ImageRender* render = m_host->GetImageRender())
        render->HighlightSlide(index);
}

void LibraryPreview::LoadSlide(size_t i, const boost::filesystem::path& slide)
{
    boost::filesystem::path picture = TQ::FileSystem::GetAbsolutePath(slide, TQ::Location::ProgramData);
    if (picture.string().find(".zvc") != std::string::npos)
    {
        CardRecord card;
        picture.clear();
        if (SlideCards::ReadLibraryCard(slide.string(), card))
            picture = SlideCards::WritePicture(card.m_imageDataThumbnail, kCardThumbnailFile);
    }
    const Raster raster = picture.empty() ? Raster() : SlidePicture::ReadPng(picture);
    if (!raster.Valid())
    {
        LogMessage(LogWarning, "The slide %s has no picture to preview", slide.string().c_str());
        m_sizes[i] = glm::vec2(0.0f);
        return;
    }
    m_sizes[i] = glm::vec2(static_cast<float>(raster.GetSize().x), static_cast<float>(raster.GetSize().y));
    m_textures[i]->Bind(0);
    if (UploadThumbnailRaster(raster))
        m_textures[i]->SetSize(static_cast<uint32_t>(raster.GetSize().x), static_cast<uint32_t>(raster.GetSize().y));
    m_textures[i]->Unbind();
}

void LibraryPreview::AttachSlideCallback(const std::shared_ptr<ImagePanel>& panel, int index)
{
    ISlidesHost* host = m_host;
    std::weak_ptr<ImagePanel> weak = panel;
    panel->GetInteractiveObject()->SetOnRelease([host, weak, index] {
        const std::shared_ptr<ImagePanel> touched = weak.lock();
        if (!touched || !touched->GetIsClick())
            return;
        if (SupplementalFileManager* manager = host->GetSupplementalFileManager())
            manager->SetSlideIndex(index);
        if (ImageRender* render = host->GetImageRender())
            render->ClearHighlights();
        touched->SetHighlighted(true);
    });
}

void LibraryPreview::Load()
{
    m_isDirty = false;
    if (!m_host)
        return;
    ImageRender* render = m_host->GetImageRender();
    ObjectScene* scene = m_host->GetObjectScene();
    if (!render || !scene)
        return;
    const std::vector<boost::filesystem::path> slides = ActiveSlides(*m_host);

    for (const ImageRender::Entry& entry : render->GetPanelsOfLayer(kLayer))
    {
        if (const auto object = entry.second->GetInteractiveObject())
            scene->Remove(object, "Default");
        render->RemovePanel(entry.second);
    }
    if (slides.empty())
        return;
    if (slides.size() != m_textures.size())
    {
        m_textures.assign(slides.size(), nullptr);
        for (auto& texture : m_textures)
            texture = TQ::Texture::Create();
    }
    m_sizes.assign(slides.size(), glm::vec2(0.0f));

    for (size_t i = 0; i < slides.size(); ++i)
    {
        LoadSlide(i, slides[i]);
        auto panel = std::make_shared<ImagePanel>();
        panel->SetLayer(kLayer);
        panel->SetTexture(m_textures[i], m_sizes[i]);
        panel->SetInteractive(true);
        panel->SetVisible(true);
        panel->SetName(slides[i].string());
        render->AddPanel(panel);
        AttachSlideCallback(panel, static_cast<int>(i));
        scene->Add(panel->GetInteractiveObject(), "Default");
    }
}

void LibraryPreview::Refresh()
{
    // Every slide gets a texture of its own; Load fills them.
    const size_t count = m_host ? ActiveSlides(*m_host).size() : 0;
    m_textures.assign(count, nullptr);
    for (auto& texture : m_textures)
        texture = TQ::Texture::Create();
    m_sizes.assign(count, glm::vec2(0.0f));
    Load();
}
