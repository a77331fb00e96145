#pragma once

#include "toolchain/ToolMenuHandler.h"

class MeshCorrectorToolLogic;

// The mesh corrector's page. Its document is an asset; the handler passes the wrist
// menu's selection to the tool's logic and resets the logic with the tool. It also
// listens on the wrist menu's channel.
class MeshCorrectorToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "MeshCorrectorToolMenu.xml";

    explicit MeshCorrectorToolMenuHandler(Tool* tool) : ToolMenuHandler(tool) {}

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void OnToolReset() override;
    bool UsesChannel32() const override { return true; }
    void Init(const pugi::xml_node& /*element*/) override {}
    void Update(float /*seconds*/) override {}

private:
    MeshCorrectorToolLogic* Logic() const;
};
