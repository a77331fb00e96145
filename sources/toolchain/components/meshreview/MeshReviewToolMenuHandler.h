#pragma once

#include "toolchain/ToolMenuHandler.h"

class VoxelProject;

// The mesh review tool's page: starting a review, the marker colour (the seven
// palette colours and the eraser), laser mode, and the setting that colours every
// surface by its label. Frame thread only.
class MeshReviewToolMenuHandler : public ToolMenuHandler
{
public:
    static constexpr const char* kMenuFile = "MeshReviewToolMenu.xml";
    static constexpr const char* kColorRadio = "mesh_review_color_radio_button";
    static constexpr const char* kColorByLabelCheckBox = "color_all_supervoxels";
    static constexpr const char* kColorByLabelSetting = "colorMeshesByLabel";

    explicit MeshReviewToolMenuHandler(Tool* tool) : ToolMenuHandler(tool) {}

    GUIElement* LoadMenu() override;
    void OnGUIAction(const TQ::BasicEvents::GUIAction& event) override;

    // Brings the menus down to the volume-action menu and, once every surface has
    // loaded, puts the current project's surfaces into review with their stored
    // markers and grades and shows the review menu.
    void BeginReview(VoxelProject& project);
};
