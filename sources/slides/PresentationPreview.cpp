#include "slides/PresentationPreview.h"

#include "foundation/voxels/raster/Raster.h"
#include "inworld/ImagePanel.h"
#include "inworld/ImageRender.h"
#include "interactiveobject/InteractiveObject.h"
#include "interactiveobject/ObjectScene.h"
#include "presentations/PresentationFile.h"
#include "slides/SlidesHost.h"
#include "slides/ThumbnailUpload.h"
#include "tqframework/Texture.h"
#include "tqframework/logging/Logging.h"

#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <exception>

namespace
{
constexpr int kPresentationOrderedLayout = 3;
const glm::vec2 kPresentationThumbnailSize(160.0f, 90.0f);
const glm::vec2 kPresentationFallbackSize(106.0f, 106.0f);

Raster ReadNarrationThumbnail(const PresentationFile::Narration& item)
{
    try
    {
        return item.GetRaster();
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "The thumbnail of the narration %s is damaged: %s", item.narrationName.c_str(),
                   error.what());
        return Raster();
    }
}
} // namespace

PresentationPreview::~PresentationPreview() = default;

int PresentationPreview::StartIndexOfNarration(const PresentationFile& presentation, int narration)
{
    if (presentation.header.GetVersion() < kPresentationOrderedLayout)
        return narration;
    int seen = 0;
    const auto& order = presentation.presentationOrder;
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == PresentationFile::NarrationItem && seen++ == narration)
            return static_cast<int>(i);
    return narration;
}

void PresentationPreview::LoadIfNeeded(float /*dt*/)
{
    if (m_isShown && m_isDirty)
        Load();
}

void PresentationPreview::Load()
{
    m_isDirty = false;
    if (!m_host)
        return;
    ImageRender* render = m_host->GetImageRender();
    ObjectScene* scene = m_host->GetObjectScene();
    if (!render || !scene)
        return;
    const PresentationFile presentation = m_host->GetCurrentPresentation();

    // The shown panels, and the strip's own layer even when hidden, so that panels
    // of an earlier load never stay behind twice.
    std::vector<ImageRender::Entry> old = render->GetPanels(false);
    for (const ImageRender::Entry& entry : render->GetPanelsOfLayer(kLayer))
        if (std::find(old.begin(), old.end(), entry) == old.end())
            old.push_back(entry);
    for (const ImageRender::Entry& entry : old)
    {
        if (const auto object = entry.second->GetInteractiveObject())
            scene->Remove(object, "Default");
        render->RemovePanel(entry.second);
    }
    const size_t count = presentation.narrations.size();
    if (count == 0)
        return;

    m_textures.assign(count, nullptr);
    m_sizes.assign(count, glm::vec2(0.0f));
    for (auto& texture : m_textures)
        texture = TQ::Texture::Create();
    const std::shared_ptr<TQ::Texture> fallback = m_host->GetResourceTexture(kFallbackTexture);
    // The player finds the presentation by the name of the file it was loaded from.
    const std::string name = m_host->GetCurrentPresentationFilePath().stem().string();
    ISlidesHost* host = m_host;

    for (size_t i = 0; i < count; ++i)
    {
        const Raster thumbnail = ReadNarrationThumbnail(presentation.narrations[i]);
        glm::vec2 size = kPresentationFallbackSize;
        if (thumbnail.Valid() && thumbnail.GetSize().x > 0 && thumbnail.GetSize().y > 0)
        {
            m_textures[i]->Bind(0);
            if (UploadThumbnailRaster(thumbnail.MirrorY()))
            {
                m_textures[i]->SetSize(static_cast<uint32_t>(thumbnail.GetSize().x),
                                       static_cast<uint32_t>(thumbnail.GetSize().y));
                size = kPresentationThumbnailSize;
            }
            m_textures[i]->Unbind();
        }
        if (size == kPresentationFallbackSize)
            m_textures[i] = fallback;
        m_sizes[i] = size;

        auto panel = std::make_shared<ImagePanel>();
        panel->SetTexture(m_textures[i], size);
        panel->SetLayer(kLayer);
        panel->SetInteractive(true);
        panel->SetVisible(true);
        const int start = StartIndexOfNarration(presentation, static_cast<int>(i));
        std::weak_ptr<ImagePanel> weak = panel;
        panel->GetInteractiveObject()->SetOnRelease([host, weak, name, start] {
            const std::shared_ptr<ImagePanel> touched = weak.lock();
            if (!touched || !touched->GetIsClick())
                return;
            host->StopNarration();
            host->StopPresentation(false);
            host->PlayPresentation(name, start);
        });
        scene->Add(panel->GetInteractiveObject(), "Default");
        render->AddPanel(panel);
    }
}
