#include "toolchain/components/pointtracer/PointTracerToolMenuHandler.h"

#include "toolchain/components/ToolMenuArgument.h"
#include "toolchain/components/pointtracer/PointTracerToolScene.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIRadioButton.h"

namespace
{
// The palette as a grid of four columns and two rows.
constexpr int kTracerRows = 2;
constexpr int kTracerColumns = 4;
constexpr int kTracerPaletteSize = 7;
} // namespace

GUIElement* PointTracerToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    auto* radio = m_menuRoot ? dynamic_cast<GUIRadioButton*>(m_menuRoot->FindChild(kColorRadio)) : nullptr;
    if (radio)
    {
        const auto* scene = dynamic_cast<PointTracerToolScene*>(GetScene());
        const int color = scene ? scene->GetColorIndex() : 0;
        radio->SetItemsWithColors(kTracerRows, kTracerColumns, color < kTracerPaletteSize ? color : 0, GetPaletteNames(),
                                  GetPaletteColors());
    }
    return m_menuRoot;
}

void PointTracerToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    if (event.action != kSelectAction)
        return;
    int color = 0;
    // Only a palette index selects a colour.
    if (!ParseDecimalInt(event.argument, color) || color < 0 || color >= kTracerPaletteSize)
        return;
    if (auto* scene = dynamic_cast<PointTracerToolScene*>(GetScene()))
        scene->SetColor(color);
}

void PointTracerToolMenuHandler::SelectColor(int color)
{
    if (!m_menuRoot || color < 0 || color >= kTracerPaletteSize)
        return;
    if (auto* radio = dynamic_cast<GUIRadioButton*>(m_menuRoot->FindChild(kColorRadio)))
        radio->SetSelectedIndex(color);
}
