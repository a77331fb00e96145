#include "toolchain/components/mvdtool/MultivariateDataToolLogic.h"

#include "foundation/multivariatedata/Visualization.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/components/mvdtool/CoreMultivariateToolHost.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/tqtexture/TextureManager.h"

using TQ::VR::IController;

namespace
{
constexpr int kPlotSourceCount = 4;
} // namespace

MultivariateDataToolLogic::MultivariateDataToolLogic(Tool* tool) : ToolComponent(tool)
{
}

MultivariateDataToolLogic::~MultivariateDataToolLogic() = default;

void MultivariateDataToolLogic::SetHost(std::shared_ptr<IMultivariateToolHost> host)
{
    m_host = std::move(host);
}

IMultivariateToolHost& MultivariateDataToolLogic::GetHost() const
{
    if (!m_host)
        m_host = std::make_shared<CoreMultivariateToolHost>(GetTool()->GetCore());
    return *m_host;
}

void MultivariateDataToolLogic::Init(const pugi::xml_node& element)
{
    ToolComponent::Init(element);
    // Without a graphics driver there are no textures to load.
    if (TQ::GLEntryPointsLoaded())
    {
        m_showIcon = TextureManager::GetInstance().GetTexture("show.pvr", true);
        m_hideIcon = TextureManager::GetInstance().GetTexture("hide.pvr", true);
    }
    if (RadialMenuComponent* radial = GetTool()->GetRadialMenu())
    {
        if (m_hideIcon)
            radial->SetButtonIcon(RadialDirection::kUp, m_hideIcon);
        radial->SetButtonText(RadialDirection::kUp, kHideText);
        radial->SetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnRelease, [] {});
    }
}

bool MultivariateDataToolLogic::ButtonPressed(TQ::VR::IControllerPtr /*controller*/, TQ::VR::IControllerPtr /*other*/,
                                              IController::Button button)
{
    IMultivariateToolHost& host = GetHost();
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (button != IController::Pad || !radial || !host.HasCurrentProject())
        return false;
    const std::shared_ptr<MVD::Visualization> plot = host.GetPlot(host.GetCurrentSource());
    if (!plot)
    {
        radial->SetButtonIcon(RadialDirection::kUp, nullptr);
        radial->SetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnRelease, {});
        radial->SetButtonText(RadialDirection::kUp, "");
    }
    else
    {
        const bool visible = plot->IsVisible();
        const std::shared_ptr<TQ::Texture>& icon = visible ? m_hideIcon : m_showIcon;
        if (icon)
            radial->SetButtonIcon(RadialDirection::kUp, icon);
        radial->SetButtonText(RadialDirection::kUp, visible ? kHideText : kShowText);
        // The callback keeps the plot it toggles.
        radial->SetButtonCallback(RadialDirection::kUp, BaseRadialMenuComponent::OnRelease,
                                  [plot, visible] { plot->SetVisible(!visible); });
    }
    // The radial menu still receives the press and the release.
    return false;
}

bool MultivariateDataToolLogic::IsRestricted() const
{
    IMultivariateToolHost& host = GetHost();
    if (!host.HasMainProject())
        return true;
    for (int source = 0; source < kPlotSourceCount; ++source)
        if (const std::shared_ptr<MVD::Visualization> plot = host.GetPlot(source))
            if (!plot->GetTable().GetColumns().empty())
                return false;
    return true;
}
