#pragma once

#include "toolchain/ToolMenuHandler.h"

#include <memory>

class ICameraToolHost;

// The camera tool's page: whether photos are saved without asking and whether they
// are rendered from the full-resolution data. Both settings are shared by the two
// hands: a change in one hand's page marks the other hand's page for a refresh.
class CameraToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "CameraToolMenu.xml";
    static constexpr const char* kSkipCheckbox = "skip_save_confirmation_checkbox";
    static constexpr const char* kHighResCheckbox = "high_res_camera_capture_checkbox";
    static constexpr const char* kSkipAction = "skip_save_confirmation";
    static constexpr const char* kHighResAction = "high_res_camera_capture";

    explicit CameraToolMenuHandler(Tool* tool);
    ~CameraToolMenuHandler() override;

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;
    void Update(float seconds) override;
    // Sets the check boxes from the settings and clears this hand's menus-dirty flag.
    void RefreshMenu();

    // Where the menus-dirty flags live; the tool's Core unless replaced.
    void SetHost(std::unique_ptr<ICameraToolHost> host);

private:
    // Hand 1's flag is the first of the pair, hand 0's the second.
    bool IsHand1() const;
    void SetDirty(bool hand1, bool dirty);

    std::unique_ptr<ICameraToolHost> m_host;
};
