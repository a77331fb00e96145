#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <optional>
#include <string>

class GUIRadioButton;

// The decorator tool's page: the colour of new decorations (choosing the eraser's
// index erases), arrows or boxes, and the two prompts that delete every arrow or
// every box of the current project. Arguments that are not decimal integers are
// ignored.
class DecoratorToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "DecoratorToolMenu.xml";
    static constexpr int kEraserIndex = 7;

    explicit DecoratorToolMenuHandler(Tool* tool);

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    bool UsesChannel32() const override { return true; }

    // The page follows the logic's mode: its colour (or the eraser) and its shape.
    void SyncToMode(int mode);
    int GetRememberedColor() const { return m_colorIndex; }

    // A whole decimal integer; nothing for anything else.
    static std::optional<int> ParseInteger(const std::string& text);

private:
    GUIRadioButton* Radio(const char* name) const;
    // Selects an existing item; an index past the items is skipped.
    void Select(const char* name, int index) const;
    void AskToClear(bool arrows);

    int m_colorIndex = 0;
};
