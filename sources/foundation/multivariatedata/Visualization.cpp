#include "foundation/multivariatedata/Visualization.h"

#include "foundation/multivariatedata/IPlotHost.h"
#include "interactiveobject/ObjectScene.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "tqframework/logging/Logging.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <sstream>

namespace MVD
{
namespace
{
const char kAxisIndexName[] = "mvdAxisIndex";
const glm::ivec4 kUnmappedColor(255, 30, 10, 255);
// Points of this many or more do not pulse the controller when hovered.
constexpr size_t kPulseLimit = 30;

int ColumnCount(const DataTable& table)
{
    return static_cast<int>(table.GetColumns().size());
}

// One ramp channel: 255 - 2 |distance|, at least 0, truncated; non-finite gives 0.
int RampChannel(float distance)
{
    const float value = 255.0f - 2.0f * std::fabs(distance);
    if (!std::isfinite(value) || value <= 0.0f)
        return 0;
    return static_cast<int>(std::min(value, 255.0f));
}

// Calls visit with every value of the column in its own (row-id) order, as the
// number the plot maps: numbers as they are, texts as their category rank.
template <typename Visit>
bool ForEachPlotValue(const DataColumn& column, Visit visit)
{
    switch (static_cast<ColumnType>(column.GetType()))
    {
    case ColumnType::Float:
        if (const auto* floats = dynamic_cast<const FloatColumn*>(&column))
        {
            for (const auto& [row, value] : floats->GetValues())
                visit(row, value);
            return true;
        }
        return false;
    case ColumnType::Integer:
        if (const auto* integers = dynamic_cast<const IntegerColumn*>(&column))
        {
            for (const auto& [row, value] : integers->GetValues())
                visit(row, static_cast<float>(value));
            return true;
        }
        return false;
    default:
        if (const auto* texts = dynamic_cast<const TextColumn*>(&column))
        {
            const auto& categories = texts->GetCategories();
            for (const auto& [row, value] : texts->GetValues())
            {
                const auto found = categories.find(value);
                const auto rank = std::distance(categories.begin(), found);
                visit(row, static_cast<float>(rank));
            }
            return true;
        }
        return false;
    }
}

// The cell of the row as the point label shows it; empty when the column lacks the row.
std::string CellText(const DataColumn& column, const std::string& rowId)
{
    std::ostringstream out;
    if (const auto* floats = dynamic_cast<const FloatColumn*>(&column))
    {
        const auto found = floats->GetValues().find(rowId);
        if (found != floats->GetValues().end())
            out << found->second;
    }
    else if (const auto* integers = dynamic_cast<const IntegerColumn*>(&column))
    {
        const auto found = integers->GetValues().find(rowId);
        if (found != integers->GetValues().end())
            out << found->second;
    }
    else if (const auto* texts = dynamic_cast<const TextColumn*>(&column))
    {
        const auto found = texts->GetValues().find(rowId);
        if (found != texts->GetValues().end())
            out << found->second;
    }
    return out.str();
}
} // namespace

Visualization::Visualization(IPlotHost* host, const DataTable& table) : m_host(host)
{
    SetTable(table);
    auto box = std::make_shared<InteractiveBox>();
    box->SetSize(glm::vec3(1.0f));
    box->m_onHoverEnd = [this](bool hand) { OnPlotHoverEnd(hand); };
    m_plotObject = std::move(box);
}

Visualization::~Visualization()
{
    // The toolchain may still hold the objects: nothing may call back into a dead plot.
    m_plotObject->m_onHoverEnd = nullptr;
    for (VisualizationPoint& point : m_points)
    {
        if (!point.object)
            continue;
        point.object->m_onHoverBegin = nullptr;
        point.object->m_onHoverEnd = nullptr;
        point.object->m_onRelease = nullptr;
        point.object->m_onDeselect = nullptr;
    }
}

void Visualization::SetTable(const DataTable& table)
{
    if (&table != &m_table)
        m_table = table;
    const int columns = ColumnCount(m_table);
    for (int a = 0; a < 4; ++a)
        m_axisIndex[a] = columns > a ? a : -1;
}

void Visualization::SetAxisIndex(int column, int axis)
{
    if (axis < 0 || axis > 3 || column >= ColumnCount(m_table) || column < -1)
        return;
    m_axisIndex[axis] = column;
    if (m_host)
        m_host->ShareAxisIndex(m_axisIndex);
}

void Visualization::LoadAxisIndices(const std::shared_ptr<ProjectIO::DBAccessor>& db)
{
    std::string key;
    if (!db || !db->IsOpen() || !db->MakeKey(kAxisIndexName, key))
        return;
    glm::ivec4 stored(0);
    try
    {
        stored = db->Read<glm::ivec4>(key, glm::ivec4(0));
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "The stored axes of the scatter plot are damaged and are not used: %s", error.what());
        return;
    }
    if (stored == glm::ivec4(0))
        return;
    const int columns = ColumnCount(m_table);
    for (int a = 0; a < 4; ++a)
    {
        int v = stored[a];
        if (v >= columns || v < -1)
            v = columns > a ? a : -1;
        m_axisIndex[a] = v;
    }
}

glm::ivec4 Visualization::RampColor(float value, float min, float max)
{
    if (max == min)
        return glm::ivec4(255, 0, 0, 255);
    const float d = 255.0f * (value - min) / (max - min);
    return glm::ivec4(RampChannel(d), RampChannel(d - 255.0f), RampChannel(d - 127.5f), 255);
}

void Visualization::ApplyColumn(const DataColumn& column, int axis)
{
    const float max = column.GetMax();
    const float min = column.GetMin();
    size_t k = 0;
    ForEachPlotValue(column, [&](const std::string& row, float v) {
        if (k >= m_points.size())
        {
            VisualizationPoint point;
            point.color = kUnmappedColor;
            point.rowId = row;
            point.valid = true;
            m_points.push_back(std::move(point));
        }
        VisualizationPoint& point = m_points[k++];
        if (axis < 3)
            point.position[axis] = max - min == 0.0f ? 0.0f : (v - min) / (max - min);
        else
            point.color = RampColor(v, min, max);
    });
}

void Visualization::Build()
{
    RemoveFromScene();
    m_points.clear();
    m_showColorScale = true;
    const auto& columns = m_table.GetColumns();
    for (int a = 0; a < 4; ++a)
    {
        const int index = m_axisIndex[a];
        // A shared axis choice comes from a peer: columns this table lacks are skipped.
        if (index < 0 || index >= ColumnCount(m_table) || !columns[size_t(index)])
            continue;
        const DataColumn& column = *columns[size_t(index)];
        ApplyColumn(column, a);
        if (a == 3 && m_customizeColors)
        {
            std::string name = column.GetName();
            m_showColorScale = !m_customizeColors(name, m_points);
        }
    }
    CreatePickObjects();
}

void Visualization::CreatePickObjects()
{
    std::vector<InteractiveObjectPtr> objects;
    objects.reserve(m_points.size());
    const bool pulse = m_points.size() < kPulseLimit;
    for (size_t i = 0; i < m_points.size(); ++i)
    {
        auto sphere = std::make_shared<InteractiveSphere>();
        InteractiveObject* self = sphere.get();
        // A hook of an object from an earlier build finds no point and does nothing.
        auto point = [this, i, self]() -> VisualizationPoint* {
            return i < m_points.size() && m_points[i].object.get() == self ? &m_points[i] : nullptr;
        };
        sphere->m_onHoverBegin = [this, point](bool hand) {
            if (VisualizationPoint* p = point())
                OnPointHoverBegin(*p, hand);
        };
        sphere->m_onRelease = [this, point]() {
            if (VisualizationPoint* p = point())
                OnPointReleased(*p);
        };
        sphere->m_onDeselect = [this, point]() {
            if (point())
                OnPointReleasedElsewhere();
        };
        sphere->m_onHoverEnd = [this, point](bool hand) {
            if (point())
                OnPointHoverEnd(hand);
        };
        sphere->m_hapticFeedback = pulse;
        sphere->m_priority = 1;
        m_points[i].object = sphere;
        objects.push_back(std::move(sphere));
    }
    if (ObjectScene* scene = m_host ? m_host->GetObjectScene() : nullptr)
        scene->AddList(objects, kSceneKey);
}

void Visualization::Clear()
{
    RemoveFromScene();
    m_points.clear();
    for (const DataColumnPtr& column : m_table.GetColumns())
        if (column)
            column->Clear();
}

void Visualization::RemoveFromScene()
{
    if (ObjectScene* scene = m_host ? m_host->GetObjectScene() : nullptr)
        scene->RemoveAll(kSceneKey);
    m_hoverA = m_hoverB = m_selected = m_previousSelected = VisualizationPoint();
}

void Visualization::UpdatePointValues(const std::string& rowId, const std::vector<std::string>& cells)
{
    const auto& columns = m_table.GetColumns();
    for (size_t i = 0; i < cells.size() && i < columns.size(); ++i)
    {
        if (!columns[i])
            continue;
        try
        {
            columns[i]->SetValue(rowId, cells[i]);
        }
        catch (const std::exception& error)
        {
            LogMessage(LogWarning, "Row %s of the scatter plot keeps no value in column %zu: %s", rowId.c_str(), i + 1,
                       error.what());
        }
    }
    m_table.SetModified(true);
}

void Visualization::SetVisible(bool visible)
{
    m_visible = visible;
    m_plotObject->m_enabled = visible;
}

glm::vec3 Visualization::ToWorld(const glm::vec3& point) const
{
    return glm::vec3(m_plotObject->GetTransform() * glm::vec4(point, 1.0f));
}

void Visualization::Update()
{
    if (!m_visible)
        return;
    if (m_table.IsModified())
    {
        Build();
        m_table.SetModified(false);
    }
    FollowSession();
    Draw();
}

void Visualization::FollowSession()
{
    if (!m_host)
        return;
    InteractiveObject& box = *m_plotObject;
    if (box.m_moved)
    {
        // Sent every frame while held, and once more after the release.
        m_host->ShareTransform(box.GetTransform());
        if (!box.m_grabbed)
            box.m_moved = false;
    }
    else if (!box.m_grabbed)
    {
        glm::mat4 shared(0.0f);
        if (m_host->GetSharedTransform(shared) && shared != glm::mat4(0.0f) && shared != box.GetTransform())
            box.SetTransform(shared);
    }

    glm::ivec4 axes(0);
    if (m_host->GetSharedAxisIndex(axes) && axes != m_axisIndex && axes != glm::ivec4(0))
    {
        m_axisIndex = axes;
        Build();
    }
}

// Interaction.

void Visualization::OnPointHoverBegin(VisualizationPoint& point, bool hand)
{
    if (m_selected.valid)
        return;
    point.label = BuildPointLabel(point);
    VisualizationPoint& slot = hand ? m_hoverA : m_hoverB;
    slot = point;
    if (m_onPointHovered)
        m_onPointHovered(slot);
}

void Visualization::OnPointHoverEnd(bool hand)
{
    if (m_selected.valid)
        return;
    m_previousSelected = VisualizationPoint();
    (hand ? m_hoverA : m_hoverB) = VisualizationPoint();
    if (m_onPointHovered)
    {
        VisualizationPoint empty;
        m_onPointHovered(empty);
    }
}

void Visualization::OnPointReleased(VisualizationPoint& point)
{
    if (point.IsSamePoint(m_hoverA) || point.IsSamePoint(m_hoverB) || point.IsSamePoint(m_previousSelected))
    {
        point.label = BuildPointLabel(point);
        m_selected = point;
        m_hoverA = m_hoverB = m_previousSelected = VisualizationPoint();
    }
    else if (m_selected.valid)
    {
        m_previousSelected = m_selected;
        m_selected = VisualizationPoint();
    }
    if (m_onPointSelected)
        m_onPointSelected(m_selected);
}

void Visualization::OnPointReleasedElsewhere()
{
    m_selected = VisualizationPoint();
    if (m_onPointSelected)
        m_onPointSelected(m_selected);
}

void Visualization::OnPlotHoverEnd(bool hand)
{
    const int h = hand ? 1 : 0;
    for (VisualizationPoint& point : m_points)
    {
        if (!point.object || !point.object->m_hovered[h])
            continue;
        point.object->m_hovered[h] = false;
        if (point.object->m_onHoverEnd)
            point.object->m_onHoverEnd(hand);
    }
    m_hoverA = m_hoverB = VisualizationPoint();
}

bool Visualization::IsAxisColumn(const DataColumn& column) const
{
    const auto& columns = m_table.GetColumns();
    for (int a = 0; a < 4; ++a)
    {
        const int index = m_axisIndex[a];
        if (index >= 0 && index < ColumnCount(m_table) && columns[size_t(index)].get() == &column)
            return true;
    }
    return false;
}

std::string Visualization::BuildPointLabel(VisualizationPoint point) const
{
    std::ostringstream label;
    for (const DataColumnPtr& column : m_table.GetColumns())
    {
        if (!column)
            continue;
        if (IsAxisColumn(*column))
            label << "<c#FFFF00FF>*" << column->GetName() << ": </c>";
        else
            label << column->GetName() << ": ";
        label << CellText(*column, point.rowId) << "\n";
    }
    return label.str();
}
} // namespace MVD
