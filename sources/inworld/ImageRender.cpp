#include "inworld/ImageRender.h"

#include "geometryrenderer/GeometryRenderer.h"
#include "interactiveobject/InteractiveObject.h"
#include "inworld/ImagePanel.h"

#include <algorithm>
#include <cmath>

namespace
{
const glm::ivec4 kPlaneColour(255, 255, 255, 255);
const glm::ivec3 kFrameColour(255, 153, 5);
} // namespace

ImageRender::ImageRender(IImageRenderHost& host) : m_host(host) {}

ImageRender::~ImageRender() = default;

void ImageRender::AddPanel(std::shared_ptr<ImagePanel> panel)
{
    if (!panel)
        return;
    const int layer = panel->GetLayer();
    m_entries.emplace_back(layer, std::move(panel));
}

void ImageRender::RemovePanel(const std::shared_ptr<ImagePanel>& panel)
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.second == panel; });
    if (found != m_entries.end())
        m_entries.erase(found);
}

bool ImageRender::IsActive(int layer) const
{
    return std::find(m_activeLayers.begin(), m_activeLayers.end(), layer) != m_activeLayers.end();
}

std::vector<ImageRender::Entry> ImageRender::GetPanels(bool includeCameraLayer) const
{
    std::vector<Entry> panels;
    for (const Entry& entry : m_entries)
        if (IsActive(entry.first) && (includeCameraLayer || entry.first != kCameraLayer))
            panels.push_back(entry);
    return panels;
}

std::vector<ImageRender::Entry> ImageRender::GetPanelsOfLayer(int layer) const
{
    std::vector<Entry> panels;
    for (const Entry& entry : m_entries)
        if (entry.first == layer)
            panels.push_back(entry);
    return panels;
}

std::vector<std::string> ImageRender::GetPanelNames() const
{
    std::vector<std::string> names;
    names.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        names.push_back(entry.second->GetName());
    return names;
}

int ImageRender::GetActiveLayer() const
{
    if (m_activeLayers.empty())
        return -1;
    return m_activeLayers.size() > 1 ? m_activeLayers[1] : m_activeLayers[0];
}

void ImageRender::SetLayerActive(int layer, bool on)
{
    if (layer == kAllButCameraLayer)
    {
        for (const Entry& entry : m_entries)
            if (entry.first != kCameraLayer)
                entry.second->SetVisible(false);
        return;
    }
    if (on)
    {
        if (!IsActive(layer))
            m_activeLayers.push_back(layer);
        for (const Entry& entry : m_entries)
            if (entry.first == layer)
                entry.second->SetVisible(true);
            else if (entry.first != kCameraLayer)
                entry.second->SetVisible(false);
        return;
    }
    const auto found = std::find(m_activeLayers.begin(), m_activeLayers.end(), layer);
    if (found == m_activeLayers.end())
        return;
    m_activeLayers.erase(found);
    for (const Entry& entry : m_entries)
        if (entry.first == layer)
            entry.second->SetVisible(false);
}

void ImageRender::ClearSelection()
{
    for (const Entry& entry : m_entries)
        entry.second->SetSelected(false);
}

void ImageRender::SelectNext(int index)
{
    const long next = long(index) + 1;
    const long count = long(m_entries.size());
    if (next < 0 || next > count)
        return;
    for (long i = 0; i < count; ++i)
        m_entries[size_t(i)].second->SetSelected(i == next);
}

void ImageRender::Update(float)
{
    GeometryRenderer* renderer = m_host.GetGeometryRenderer();
    if (!m_enabled || !renderer || !m_host.IsHeadsetInUse())
        return;
    for (const Entry& entry : m_entries)
        if (entry.second->IsVisible() && IsActive(entry.first))
            DrawPanel(*renderer, *entry.second);
}

void ImageRender::DrawPanel(GeometryRenderer& renderer, ImagePanel& panel) const
{
    const glm::vec2 size = panel.GetSize();
    const float longest = std::max(size.x, size.y);
    // A panel without a picture size has no shape to draw.
    if (!(longest > 0.0f) || !std::isfinite(longest))
        return;
    const glm::mat4& transform = panel.GetTransform();
    const glm::vec3 c0(transform[0]), c1(transform[1]), c2(transform[2]), c3(transform[3]);
    const float s = panel.GetScale();
    const float a = 0.1f * size.x / longest;
    const float b = -0.1f * (1.0f - size.y / longest);

    const std::shared_ptr<InteractiveObject> object = panel.GetInteractiveObject();
    if (object)
        object->SetSize(glm::vec3(a, b + 0.02f, 0.1f));

    // The edge V0-V1 lies 0.1 x scale down the height axis whatever the picture's
    // ratio, so pictures of one scale line up along it.
    const glm::vec3 origin = panel.GetPosition() + c3 + 0.1f * c1;
    const glm::vec3 halfWidth = 0.5f * a * s * c0;
    const glm::vec3 v0 = origin - 0.1f * s * c2 - halfWidth;
    const glm::vec3 v1 = origin - 0.1f * s * c2 + halfWidth;
    const glm::vec3 v2 = origin + b * s * c2 - halfWidth;
    const glm::vec3 v3 = origin + b * s * c2 + halfWidth;

    if (object)
    {
        glm::mat4 placement = transform;
        placement[3] = glm::vec4(v0, 1.0f);
        object->SetTransform(placement);
    }

    renderer.AddVertex(v0, 0.01f, kPlaneColour);
    renderer.AddVertex(v1, 0.01f, kPlaneColour);
    renderer.AddVertex(v2, 0.01f, kPlaneColour);
    renderer.SetTexture(panel.GetTexture(), glm::ivec2(0), glm::ivec2(0));
    renderer.CommitPlanes();

    if (!panel.IsSelected())
        return;
    const glm::vec3 edges[4][2] = {{v0, v1}, {v0, v2}, {v2, v3}, {v1, v3}};
    for (const auto& edge : edges)
    {
        renderer.AddOpaqueVertex(edge[0], 0.005f, kFrameColour);
        renderer.AddOpaqueVertex(edge[1], 0.005f, kFrameColour);
        renderer.CommitLines();
    }
}
