#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class GeometryRenderer;
class ImagePanel;

// What the image render reads of the application.
class IImageRenderHost
{
public:
    virtual ~IImageRenderHost() = default;

    // A headset is in use; panels are drawn only then.
    virtual bool IsHeadsetInUse() const = 0;
    virtual GeometryRenderer* GetGeometryRenderer() const = 0;
};

// The registry of the picture panels in the room, grouped by layer: 0 the library
// preview, 1 the presentation preview, 2 the studio camera's screen. Layer 2 stays
// active whatever the other layers do. Every frame it queues each visible panel of
// an active layer as a textured plane. Frame thread only.
class ImageRender
{
public:
    using Entry = std::pair<int, std::shared_ptr<ImagePanel>>;

    // Stands for every layer but the camera's in SetLayerActive.
    static constexpr int kAllButCameraLayer = 3;
    static constexpr int kCameraLayer = 2;

    explicit ImageRender(IImageRenderHost& host);
    ~ImageRender();
    ImageRender(const ImageRender&) = delete;
    ImageRender& operator=(const ImageRender&) = delete;

    // Under the panel's current layer.
    void AddPanel(std::shared_ptr<ImagePanel> panel);
    // The first entry holding the panel; the others keep their order.
    void RemovePanel(const std::shared_ptr<ImagePanel>& panel);
    void Add(std::shared_ptr<ImagePanel> panel) { AddPanel(std::move(panel)); }
    void Remove(const std::shared_ptr<ImagePanel>& panel) { RemovePanel(panel); }

    // Entries of the active layers in order; the camera's only when asked for.
    std::vector<Entry> GetPanels(bool includeCameraLayer) const;
    std::vector<Entry> GetShownPanels(bool includeCameraLayer) const { return GetPanels(includeCameraLayer); }
    std::vector<Entry> GetPanelsOfLayer(int layer) const;
    std::vector<std::string> GetPanelNames() const;
    // The layer switched on after the camera's, else the only one; -1 when none is.
    int GetActiveLayer() const;
    const std::vector<int>& GetActiveLayers() const { return m_activeLayers; }

    // On: the layer becomes active, its panels are shown and those of every other
    // layer but the camera's hidden. Off: the layer's panels are hidden. Layer 3
    // hides every panel but the camera's and leaves the active layers alone.
    void SetLayerActive(int layer, bool on);

    void ClearSelection();
    void ClearHighlights() { ClearSelection(); }
    // Selects the entry after index alone; past the last entry nothing is selected.
    void SelectNext(int index);
    void HighlightSlide(int index) { SelectNext(index); }

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

    // Queues the panels into the host's geometry renderer.
    void Update(float dt);

private:
    void DrawPanel(GeometryRenderer& renderer, ImagePanel& panel) const;
    bool IsActive(int layer) const;

    IImageRenderHost& m_host;
    std::vector<Entry> m_entries;
    std::vector<int> m_activeLayers{kCameraLayer};
    bool m_enabled = true;
};
