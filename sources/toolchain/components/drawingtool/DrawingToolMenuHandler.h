#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <string>

class DrawingManager;
class GUIElement;

// The drawing tool's page: the hand's brush colour and brush kind. When both hands
// hold the tool, a colour chosen through one hand's page is shown on the other's
// through the drawing store's brush-state flags. Frame thread only.
class DrawingToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "DrawingToolMenu.xml";

    explicit DrawingToolMenuHandler(Tool* tool);
    ~DrawingToolMenuHandler() override;

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void Update(float seconds) override;

    int GetCachedBrushType() const { return m_cachedBrushType; }
    // A decimal integer argument; false for anything else.
    static bool ParseArgument(const std::string& argument, int& value);

private:
    DrawingManager* GetStore() const;
    bool Hand() const;
    void Select(const char* radio, int index);

    int m_cachedBrushType = 0;
};
