#pragma once

#include "toolchain/ToolMenuHandler.h"

// The coordinate reader's menu page: a document that tells how the tool is used;
// none of its controls does anything.
class CoordinateToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "CoordinateToolMenu.xml";

    using ToolMenuHandler::ToolMenuHandler;

    // Null, with the file name logged by the loader, when the document cannot be read.
    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction&) override {}
};
