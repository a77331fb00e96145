#pragma once

#include "toolchain/ToolComponent.h"

#include <memory>

class IMultivariateToolHost;

namespace TQ
{
class Texture;
}

// The logic of the multivariate data tool: the up button of the tool's radial menu
// shows or hides the scatter plot of the current source, rearmed for the plot's
// state on every touchpad press; the tool is restricted while no source of the main
// project has a table with columns. Frame thread only.
class MultivariateDataToolLogic : public ToolComponent
{
public:
    static constexpr const char* kShowText = "Show Scatter Plot";
    static constexpr const char* kHideText = "Hide Scatter Plot";

    explicit MultivariateDataToolLogic(Tool* tool);
    ~MultivariateDataToolLogic() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    void Init(const pugi::xml_node& element) override;
    bool IsRestricted() const override;

    // The tool's surroundings; the Core's when none is set.
    void SetHost(std::shared_ptr<IMultivariateToolHost> host);
    IMultivariateToolHost& GetHost() const;

private:
    mutable std::shared_ptr<IMultivariateToolHost> m_host;
    std::shared_ptr<TQ::Texture> m_showIcon;
    std::shared_ptr<TQ::Texture> m_hideIcon;
};
