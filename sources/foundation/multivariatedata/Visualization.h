#pragma once

#include "foundation/multivariatedata/DataTable.h"
#include "foundation/multivariatedata/VisualizationPoint.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class GeometryRenderer;

namespace ProjectIO
{
class DBAccessor;
}

namespace MVD
{
class IPlotHost;

// A multivariate table shown as a 3-D scatter plot in a unit cube that stands in
// the room: up to three columns place each row, a fourth colours it. A grab box on
// the cube moves, turns and scales the plot; pointing at a point shows its row and
// releasing the trigger on it selects it. Placement and axis choice follow the
// session. Frame thread only.
class Visualization
{
public:
    using PointCallback = std::function<void(VisualizationPoint&)>;
    using ColorCallback = std::function<bool(std::string&, std::vector<VisualizationPoint>&)>;

    // The key under which every plot's points stand in the object scene.
    static constexpr const char* kSceneKey = "MVD";

    Visualization(IPlotHost* host, const DataTable& table);
    ~Visualization();
    Visualization(const Visualization&) = delete;
    Visualization& operator=(const Visualization&) = delete;

    // Takes the table (unless it is the plot's own) and puts the axes back to the
    // first four columns; rebuilds nothing.
    void SetTable(const DataTable& table);
    const DataTable& GetTable() const { return m_table; }
    glm::ivec4 GetAxisIndices() const { return m_axisIndex; }
    // Shows column on axis (0..3; -1 clears it) and shares the choice; out-of-range
    // requests are ignored.
    void SetAxisIndex(int column, int axis);
    // The axis choice stored under "mvdAxisIndex"; a damaged value keeps the axes.
    void LoadAxisIndices(const std::shared_ptr<ProjectIO::DBAccessor>& db);

    void Build();
    // Per frame: rebuild when asked to, follow and share the session, draw.
    void Update();
    void Clear();
    void RemoveFromScene();
    // Writes one row's cells into the table's columns, in column order; the next
    // Update rebuilds.
    void UpdatePointValues(const std::string& rowId, const std::vector<std::string>& cells);

    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible);
    std::pair<bool, bool> GetDisplayFlags() const { return m_displayFlags; }
    void SetDisplayFlags(bool first, bool second) { m_displayFlags = {first, second}; }
    std::pair<bool, bool> GetMenuRefreshFlags() const { return GetDisplayFlags(); }
    void SetMenuRefreshFlags(bool first, bool second) { SetDisplayFlags(first, second); }

    void SetPointSelectedCallback(PointCallback callback) { m_onPointSelected = std::move(callback); }
    void SetPointHoveredCallback(PointCallback callback) { m_onPointHovered = std::move(callback); }
    void SetCustomizeColorsCallback(ColorCallback callback) { m_customizeColors = std::move(callback); }

    // The grab box: its transform is the plot's placement.
    const InteractiveObjectPtr& GetInteractiveObject() const { return m_plotObject; }
    const std::vector<VisualizationPoint>& GetPoints() const { return m_points; }
    const VisualizationPoint& GetSelected() const { return m_selected; }
    bool GetShowColorScale() const { return m_showColorScale; }
    // A plot point in room coordinates.
    glm::vec3 ToWorld(const glm::vec3& point) const;

    // What the interaction layer calls on the points and the grab box.
    void OnPointHoverBegin(VisualizationPoint& point, bool hand);
    void OnPointHoverEnd(bool hand);
    void OnPointReleased(VisualizationPoint& point);
    void OnPointReleasedElsewhere();
    void OnPlotHoverEnd(bool hand);

    // The ramp of the colour axis: red at 0, blue at the middle, green at 1.
    static glm::ivec4 RampColor(float value, float min, float max);

private:
    void ApplyColumn(const DataColumn& column, int axis);
    void CreatePickObjects();
    std::string BuildPointLabel(VisualizationPoint point) const;
    bool IsAxisColumn(const DataColumn& column) const;
    void FollowSession();

    void Draw();
    void DrawGrid(GeometryRenderer& renderer) const;
    void DrawAxes(GeometryRenderer& renderer) const;
    void DrawColorScale(GeometryRenderer& renderer) const;
    void DrawPoints(GeometryRenderer& renderer);
    void DrawPointLabel(GeometryRenderer& renderer, const VisualizationPoint& point) const;
    void DrawColumnLabels(GeometryRenderer& renderer, const DataColumn& column,
                          const std::function<glm::vec3(float)>& place, bool withMinimum) const;
    void DrawLabel(GeometryRenderer& renderer, const std::string& text, const glm::vec3& position, int32_t style,
                   const glm::vec4& background, float size, const glm::ivec4& colour) const;

    IPlotHost* m_host;
    DataTable m_table;
    std::vector<VisualizationPoint> m_points;
    InteractiveObjectPtr m_plotObject;
    VisualizationPoint m_hoverA;
    VisualizationPoint m_hoverB;
    VisualizationPoint m_selected;
    VisualizationPoint m_previousSelected;
    PointCallback m_onPointSelected;
    PointCallback m_onPointHovered;
    ColorCallback m_customizeColors;
    bool m_visible = true;
    bool m_showColorScale = false;
    std::pair<bool, bool> m_displayFlags{false, false};
    glm::ivec4 m_axisIndex{-1};
};
} // namespace MVD
