#include "toolchain/components/drawingtool/DrawingToolMenuHandler.h"

#include "core/Core.h"
#include "foundation/drawingmanager/DrawingManager.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace
{
constexpr const char* kDrawingColorRadio = "count_color_radio_button";
constexpr const char* kBrushRadio = "brush_radio_button";
// The radio's default colour variable ("AccentDark").
const glm::vec4 kDefaultTint(-1.0f);
} // namespace

DrawingToolMenuHandler::DrawingToolMenuHandler(Tool* tool) : ToolMenuHandler(tool) {}

DrawingToolMenuHandler::~DrawingToolMenuHandler() = default;

DrawingManager* DrawingToolMenuHandler::GetStore() const
{
    const Core* core = GetTool()->GetCore();
    VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    return project ? project->GetDrawingManager().get() : nullptr;
}

bool DrawingToolMenuHandler::Hand() const
{
    return GetTool()->GetHandFlag();
}

bool DrawingToolMenuHandler::ParseArgument(const std::string& argument, int& value)
{
    const char* begin = argument.data();
    const char* end = begin + argument.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc() && stop == end && !argument.empty();
}

void DrawingToolMenuHandler::Select(const char* radio, int index)
{
    auto* element = dynamic_cast<GUIRadioButton*>(m_menuRoot ? m_menuRoot->FindChild(radio) : nullptr);
    if (element)
        element->SetSelectedIndex(index);
}

GUIElement* DrawingToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    if (!m_menuRoot)
        return nullptr;
    const DrawingManager* store = GetStore();
    std::vector<std::string> names = GetPaletteNames();
    std::vector<glm::vec4> colors = GetPaletteColors();
    // The seven drawing colours; the eraser has no entry.
    names.resize(std::min<size_t>(names.size(), 7));
    colors.resize(names.size());
    if (auto* radio = dynamic_cast<GUIRadioButton*>(m_menuRoot->FindChild(kDrawingColorRadio)))
        radio->SetItemsWithColors(4, 2, store ? store->GetColorIndex(Hand()) : 0, names, colors);
    m_cachedBrushType = store ? store->GetBrushType(Hand()) : 0;
    if (auto* radio = dynamic_cast<GUIRadioButton*>(m_menuRoot->FindChild(kBrushRadio)))
        radio->SetItems(1, 2, m_cachedBrushType, {"Plane", "Cube"}, kDefaultTint);
    return m_menuRoot;
}

void DrawingToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    DrawingManager* store = GetStore();
    if (!store)
        return;
    const bool selectColor = event.action == "select_count_color";
    const bool selectBrush = event.action == "select_brush_type";
    int value = 0;
    if ((!selectColor && !selectBrush) || !ParseArgument(event.argument, value))
        return;
    const bool hand = Hand();
    if (selectColor)
    {
        store->CycleColorIndex(value, hand);
        store->SetChosenColorIndex(value, hand);
        store->SetBrushState(uint8_t(!hand), uint8_t(hand));
        return;
    }
    store->SetBrushType(value, hand);
    m_cachedBrushType = value;
}

void DrawingToolMenuHandler::Update(float /*seconds*/)
{
    const DrawingManager* store = GetStore();
    if (!store)
        return;
    const bool hand = Hand();
    if (store->GetBrushType(hand) != m_cachedBrushType)
    {
        m_cachedBrushType = store->GetBrushType(hand);
        Select(kBrushRadio, m_cachedBrushType);
    }
    const std::array<uint8_t, 2> state = store->GetBrushState();
    if ((state[0] && hand) || (state[1] && !hand))
        Select(kDrawingColorRadio, store->GetChosenColorIndex(hand));
}
