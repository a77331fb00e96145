// Every element and action name the menus look up in their documents exists there:
// a missing one would otherwise be a silent null. One row per document; each menu
// that reads a document adds its names to that document's row.

#include "support/gl/AssetMenus.h"
#include "support/gl/GLTest.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
struct DocumentNames
{
    const char* document;
    std::vector<const char*> elements;
    std::vector<const char*> actions;
};

const std::vector<DocumentNames>& Documents()
{
    static const std::vector<DocumentNames> documents = {
        {"NavigationBar.xml",
         {"PinIcon", "ProjectsButton", "ImageSettingsButton", "Export", "ExitProjectButton", "TutorialsButton",
          "SettingsButton"},
         {"projects", "image_settings", "exit_project", "tutorials", "settings", "tools", "move_menu",
          "lock_menu_position"}},
        {"ToolbarRight.xml",
         {"Tool1Button", "Tool2Button", "Tool3Button", "Indicator1", "Indicator2", "Indicator3",
          "ToolListDropdownButton1", "ToolListDropdownButton2", "ToolListDropdownButton3"},
         {"tool1_right", "tool2_right", "tool3_right", "tool1_dropdown_right", "tool2_dropdown_right",
          "tool3_dropdown_right"}},
        {"ToolbarLeft.xml",
         {"Tool1Button", "Tool2Button", "Tool3Button", "Indicator1", "Indicator2", "Indicator3",
          "ToolListDropdownButton1", "ToolListDropdownButton2", "ToolListDropdownButton3"},
         {"tool1_left", "tool2_left", "tool3_left", "tool1_dropdown_left", "tool2_dropdown_left",
          "tool3_dropdown_left"}},
        {"ToolmenuRight.xml",
         {"ToolNameRight", "ToolIconRight", "UserContentRight", "LockButtonRight"},
         {"right_tool_icon_action", "close_right_tool_menu", "lock_right_tool_menu"}},
        {"ToolmenuLeft.xml",
         {"ToolNameLeft", "ToolIconLeft", "UserContentLeft", "LockButtonLeft"},
         {"left_tool_icon_action", "close_left_tool_menu", "lock_left_tool_menu"}},
        {"Prompt.xml",
         {"promptTitle", "promptLabel", "Option1Button", "Option2Button", "Option3Button", "option1Label",
          "option2Label", "option3Label", "Icon"},
         {"promptOption1", "promptOption2", "promptOption3"}},
        {"ToolList.xml",
         {"ToolButtomTemplate", "ToolList", "icon", "ToolButtomLabel", "RightToolLabel", "LeftToolLabel",
          "RestrictedToolLabelTop", "RestrictedToolLabelBottom"},
         {"tool_list_buttom_action", "close_tool_list"}},
        {"ViewerPodium.xml",
         {"VolumeSlider", "PlayPauseButton", "play_pause_label", "VolumeButton"},
         {"viewer_podium_next", "viewer_podium_previous", "viewer_podium_play_pause", "viewer_podium_close",
          "viewer_podium_volume_button", "viewer_podium_volume_slider_change"}},
        {"ColorSwitchMenu.xml",
         {"wire1", "wire2", "wire3", "wire4", "Channel#1", "Channel#2", "Channel#3", "Channel#4", "Channel#1Background",
          "Channel#2Background", "Channel#3Background", "Channel#4Background", "Channel#1EndPoint", "Channel#2EndPoint",
          "Channel#3EndPoint", "Channel#4EndPoint", "ColorsBlock", "ChannelBlock", "colorblind_checkbox"},
         {"colorSwitch_exit", "color_blind"}},
        {"TransferFunctionMenu.xml",
         {"Background", "body", "TransferFunctionMenu", "TransferFunctionHistogram", "ColorSlider",
          "RemoveOpacityAnchorLabel", "PresetOptions", "TransferFunctionColorMenu", "ColorMenuBackground", "ColorPicker",
          "ColorPickerCursor", "HueSlider", "ColorPreview", "EditColorPreview", "EditColorLabels", "EditSliderButtons",
          "AddButton", "TransferFunctionPresetMenu", "PresetWindow"},
         {"transferFunction_exit", "closeMenu", "dragHistogram", "removeOpacityAnchor", "openColorMenu", "slide_hue",
          "dragColor", "addColor", "editColor", "removeColor", "colorSliderChange", "openPresetMenu",
          "applyDefaultPreset", "clearPreset", "savePreset", "previousPresetPage", "nextPresetPage"}},
        {"MultiSliderAnchorTemplate.xml", {"SliderAnchor", "SliderButton", "SliderButtonBackground", "SliderValue"}, {}},
        {"PresetMenuButtonTemplate.xml", {"Button", "ButtonLabel"}, {}},
        {"VolumeActionMenu.xml",
         {"FrameHzSlider", "FrameHzLabel", "FrameSlider", "Framelabel", "AltFrameSlider", "AltFrameLabel",
          "PlayPauseCheckBox", "LoopCheckBox", "CheckBoxTemplate", "ThumbnailBackground", "Background", "SliderPanel",
          "SliderBox", "CheckBoxPanel", "Shader Preset 1", "Shader Preset 2", "Shader Preset 3", "Preset 1 Label",
          "Preset 2 Label", "Preset 3 Label", "MaskOctreePreviewCheckbox", "body", "RootAutoGeneratedSliders",
          "CheckBoxLabel", "MaskColorsCheckbox", "MaskedVoxelsCheckbox", "UnmaskedVoxelsCheckbox",
          "ThresholdedMasksCheckbox", "TimeSeriesSettings", "SegmentationSettings", "FirstProjectThumbnail",
          "SecondProjectThumbnail", "SecondThumbnailBackground", "ProjectNameLabel", "LUTPanel", "LUTList"},
         {"show_mask_octree", "thresholded_masks", "volaction_loop", "use_alt_frame", "mm_help", "volaction_play_movie",
          "volaction_previous_frame", "volaction_next_frame", "frameHzSlider", "volaction_colorSwitch",
          "slider_action_frame", "slider_action_alt_frame", "close_menu", "shader_preset"}},
        {"PaletteItemTemplate.xml", {"Palette"}, {}},
        {"SliderTemplate.xml",
         {"Title", "ScrubbingSlider", "SliderValue", "DecreaseButton", "IncreaseButton"},
         {"decrease_increment", "increase_increment"}},
        {"DoubleSliderTemplate.xml",
         {"Title", "DoubleScrubbingSlider", "SliderValueMin", "SliderValueMax", "AutoWindowButton", "AutoThresholdButton",
          "DecreaseMinButton", "IncreaseMinButton", "DecreaseMaxButton", "IncreaseMaxButton"},
         {"auto_window", "decrease_min_increment", "increase_min_increment", "decrease_max_increment",
          "increase_max_increment"}},
        {"ChannelControls.xml",
         {"ChannelControlAnchor", "ChannelButtonBackground", "ChannelButtonsAnchor", "ChannelSelectorDivider",
          "ChannelSliders", "GlobalButton", "Channel1Button", "Channel2Button", "Channel3Button", "Channel4Button",
          "Channel1ButtonStripe", "Channel4ButtonStripe", "Channel1CheckBox", "Channel4CheckBox", "ChannelLabel"},
         {"channel_select", "checkbox_channel_select"}},
        {"DividerTemplate.xml", {"Divider"}, {}},
        {"Toolbar.xml",
         {"ToolButtomTemplate", "ToolList", "icon", "ToolButtomLabel", "RightToolLabel", "LeftToolLabel",
          "RestrictedToolLabelTop", "RestrictedToolLabelBottom"},
         {"toolbuttom_action", "close_menu"}},
        {"ConfigMenu.xml",
         {"button_generalTab", "button_octreeTab", "button_captureTab", "button_audioTab", "button_controllerTab",
          "GeneralLabel", "OctreeLabel", "VideoLabel", "AudioLabel", "ControllerLabel", "TabContent"},
         {"close_menu", "button_generalTab", "button_octreeTab", "button_captureTab", "button_audioTab",
          "button_controllerTab"}},
        {"ConfigMenu_General.xml",
         {"ScrollingList", "check_cutMesh", "surfaceCutOffset_label", "CutSurfaceOffsetSlider"},
         {}},
        {"ConfigMenu_Octree.xml", {"ScrollingList"}, {}},
        {"ConfigMenu_VideoCapture.xml",
         {"ScrollingList", "label_current_capture_mode", "label_current_resolution", "label_current_framerate"},
         {"vidcapture_increase_state", "vidcapture_decrease_state", "vidcapture_increase_resolution",
          "vidcapture_decrease_resolution", "vidcapture_increase_framerate", "vidcapture_decrease_framerate",
          "captureResolution", "stereoResolution"}},
        {"ConfigMenu_Audio.xml",
         {"ScrollingList", "audio_input_list_container", "audio_output_list_container", "input1", "input2", "input3",
          "input4", "input5"},
         {"button_audioOutputTest"}},
        {"ConfigMenu_Controller.xml", {"ScrollingList"}, {}},
        {"AudioInputListItem.xml", {"item_root", "item_name"}, {"select_audio_input"}},
        {"AudioOutputListItem.xml", {"item_root", "item_name"}, {"select_audio_output"}},
        {"MainMenu.xml",
         {"ScrollList", "BackButton", "CurrentDirLabel", "AlphabetContent", "ButtonIconCheckBox", "ViewLabel",
          "ViewPresentationsSwitchCheckBox", "ProjectsPresentationsLabel", "TwoVolumeSelectionCheckbox", "TwoVolumeLabel",
          "ButtonSelectMultiple", "ConfirmButton", "FirstProjectButton", "SecondProjectButton", "FirstProjectIcon",
          "SecondProjectIcon", "Background", "SortingButtons", "filterContainer"},
         {"close_menu", "mm_config", "mm_help", "previous_dir", "icon_view", "projects_presentations_switch",
          "select_multiple", "first_project", "second_project", "confirm_selection"}},
        {"MainMenuButtonTemplate.xml", {"Button", "thumbnailContainer", "thumbnail", "ButtonLabel", "Number", "lock", "Gray"},
         {"dense_voxel_action"}},
        {"AlphabetButtonTemplate.xml", {"Button", "ButtonLabel"}, {"letter"}},
        {"XButtonTemplate.xml", {}, {}},
        {"FilterCheckBoxTemplate.xml", {}, {"sort_name"}},
        {"RadialMenu.xml", {"Up", "Down", "Left", "Right", "Center"}, {}},
        {"WristMenu.xml",
         {"CheckboxList_1", "Checkbox0", "Checkbox1", "Checkbox2", "Checkbox3", "Label0", "Label1", "Label2", "Label3"},
         {"checkbox_channel_select"}},
        {"HexaRadialMenu.xml", {"UpLeft", "UpRight", "Left", "Right", "DownLeft", "DownRight", "Center"}, {}},
        {"HelpMenu.xml", {"ScrollList"}, {"help_exit", "close_menu", "online_tutorials"}},
        {"HelpMenuButtonTemplate.xml", {"Button", "ButtonLabel"}, {"help_menu_action"}},
        {"MultipleChoiceMenu.xml", {"ScrollList"}, {}},
        {"MultipleChoiceItemTemplate.xml",
         {"MultipleChoiceItem", "Gray", "ThumbnailContainer", "ThumbnailText", "ButtonLabel"},
         {"multiple_choice_action"}},
        {"MultipleChoiceQuestionItemTemplate.xml", {"QuestionItem", "Gray", "QuestionLabel"}, {}},
        {"MeshReviewMenu.xml", {"ScrollList", "ProgressLabel", "TextName", "TextType"},
         {"meshReview_update", "sort_name", "sort_type", "meshReview_return"}},
        {"MeshReviewButtonTemplate.xml", {"Button", "ButtonLabel", "ButtonStatusLabel", "icon1"}, {"mesh_action"}},
        {"CutPlaneToolMenu.xml",
         {"settingsTab", "cutsTab", "settingsTabContent", "cutsTabContent", "SettingsLabel", "CutsLabel",
          "slab_clipping_checkbox", "head_slab_checkbox", "show_patch_checkbox", "orthogonal_patch_checkbox",
          "snap_to_axis_checkbox", "slab_width_slider", "patch_size_slider", "cutplane_angle_offset_slider",
          "slab_width_value", "patch_size_value", "cutplane_angle_offset_value", "show_all_checkbox",
          "cut_list_container"},
         {"settingsTab", "cutsTab", "slab_clipping", "head_slab", "slab_width", "data_patch", "orthogonal_patches",
          "cut_patch_size", "snap_to_axis", "cutplane_angle_offset", "show_all"}},
        {"CutPlaneItemTemplate.xml", {"item_root", "item_name", "delete_item", "item_color"},
         {"select_cut", "delete_cut_item"}},
        {"PointTracerToolMenu.xml", {"tracer_color_radio_button"}, {"select_tracer_color"}},
        {"OnionTrackerToolMenu.xml",
         {"show_series_numbers_checkbox", "onion_trails_checkbox", "color_series_checkbox", "frame_skip_slider",
          "frame_skip_value", "onion_color_radio_button"},
         {"onion_series_numbers", "onion_trails", "onion_color_series", "onion_frame_skip", "select_onion_color"}},
        {"LabelToolMenu.xml", {"clear_labels_button"}, {"clear_labels"}},
        {"DecoratorToolMenu.xml",
         {"decorator_color_radio_button", "decorator_mode_radio_button", "arrows_clear_button", "boxes_clear_button"},
         {"select_decorator_color", "select_decorator_mode", "arrows_clear", "boxes_clear"}},
        {"CountingToolMenu.xml",
         {"manualTab", "automatedTab", "proofreadTab", "manualTabContent", "automatedTabContent",
          "proofreadTabContent", "ManualLabel", "AutomatedLabel", "ProofreadLabel", "count_color_radio_button",
          "show_counting_points_checkbox", "show_outsideROI_checkbox", "auto_channel_radio_button",
          "auto_res_radio_button", "auto_count_vr_option", "show_last_result_option", "auto_count_kernel_slider",
          "kernel_value", "region_overlap_option", "all_proof_points_option", "show_proof_results_option",
          "proofread_stride_slider", "proofread_stride_value", "region_count_Label", "start_proofread",
          "calculate_subregions", "save_session"},
         {"manualTab", "automatedTab", "proofreadTab", "select_count_color", "show_counting_points",
          "show_outsideROI", "create_roi_with_points", "select_count_chn", "select_count_res", "auto_count_VRoff",
          "show_last_result", "set_kernel_size", "run_tiled", "delete_all_points", "setup_proofread",
          "start_proofread", "set_proofread_stride", "show_region_overlap", "show_all_proof_points",
          "show_proof_output", "save_session", "resume_session"}},
        {"MeasuringToolMenu.xml",
         {"angle_tool_checkbox", "measure_line_segments_checkbox", "measure_within_cutplanes_checkbox"},
         {"measuring_undo", "measuring_clear", "angle_clear", "angle_undo", "angle_tool", "measure_within_cutplanes",
          "measure_line_segments"}},
        {"MeshSelectorToolMenu.xml",
         {"mesh_opacity_radio_button", "mesh_selector_background", "mesh_tags_background", "mesh_tags_scrollwindow"},
         {"opacity_precedence", "opacities"}},
        {"MeshSelectorItemTemplate.xml", {"tag_number", "tag_name", "opacity_value", "mesh_tag_opacity_slider"},
         {"mesh_tag_opacity"}},
        {"MeshCorrectorToolMenu.xml", {"MeshCorrectorToolTitle"}, {}},
        {"MeshReviewToolMenu.xml",
         {"begin_mesh_review_button", "mesh_review_color_radio_button", "laser_mode_checkbox", "color_all_supervoxels"},
         {"begin_mesh_review", "select_review_color", "laser_mode", "color_all_supervoxels"}},
        {"TransformationToolMenu.xml",
         {"point_set_radio_button", "project_checkbox", "clear_point_set_button", "confirm_point_set_button",
          "reset_transformation_button", "save_surface_alignment_button"},
         {"enable_point_set", "clear_point_set", "confirm_point_set", "reset_transformation", "projectLock",
          "save_surface_alignment"}},
        {"DrawingToolMenu.xml", {"count_color_radio_button", "brush_radio_button"},
         {"select_count_color", "select_brush_type"}},
        {"RoiToolMenu.xml",
         {"positive_mask_checkbox", "components_checkbox", "simpl_checkbox", "seg_checkbox", "mc_smoothness_slider",
          "smoothness_selection_label", "mc_depth_slider", "depth_selection_label", "precision_warning_text",
          "MC_CheckboxList", "MC_Segmentation", "launch_countdown_button", "mc_seg_count_label",
          "segmentCountSlider", "segmentCompactnessSlider", "segmentCountValue", "segmentCompactnessValue",
          "supervoxelLoadingIcon", "start_logging_button", "stop_logging_button", "session_time_label",
          "merge_count_label", "deletion_count_label", "total_additions_label"},
         {"positive_mask", "MC_Chn", "mc_segmentations", "separate_components", "simplify_mesh", "mc_sliders",
          "create_mesh", "create_supervoxels", "compactness", "segmentCount", "start_logging", "stop_logging"}},
        {"KeyFrameToolMenu.xml",
         {"keyframe_timeline", "keyframe_timeline_scrollwindow", "keyframe_timeline_cursor",
          "keyframe_timeline_zoom_slider", "keyframe_hold_slider", "current_keyframe_label", "delete_keyframe_button",
          "move_keyframe_checkbox", "prev_keyframe_button", "next_keyframe_button", "delete_all_keyframes_button",
          "pause_play_button", "export_button", "capture_button_label", "pause_play_button_label",
          "360_buttons_root"},
         {"keyframe_timeline_zoom", "keyframe_hold", "keyframe_pause_play", "jump_next", "jump_previous",
          "move_keyframe", "delete_keyframe", "delete_all_keyframes", "360", "keyframe_capture"}},
        {"RotationKeyframeTemplate.xml", {"keyframe_rotation"}, {}},
        {"CameraToolMenu.xml", {"skip_save_confirmation_checkbox", "high_res_camera_capture_checkbox"},
         {"skip_save_confirmation", "high_res_camera_capture"}},
        {"RayCasterToolMenu.xml",
         {"ray_lock_radio_button", "ray_map_radio_button", "RayThresholdsSlider", "IntensityVsDisHistogram",
          "ThicknessText", "VolumeText", "boxScaleValue", "boxScaleSlider", "show_ray_checkbox",
          "skip_preview_checkbox", "auto_ray_cast_checkbox"},
         {"select_ray_lock_mode", "select_ray_map_mode", "ray_distance_thresholds", "cast_ray_on_launching", "export",
          "deleteSavedSites", "show_rays", "skip_preview", "boxScale"}},
        {"MultivariateDataToolMenu.xml", {"label_source", "variables_scrollwindow"}, {"next_source", "previous_source"}},
        {"MultivariateDataItemTemplate.xml", {"item_root", "var_name", "var_number", "radio_button"}, {}},
        {"DvidSliceToolMenu.xml", {"slice_size_slider", "slice_size_value", "slice_cutplane_dist", "slice_dist_value"},
         {"slice_size", "slice_dist"}},
        {"DroneDirectorToolMenu.xml",
         {"label_focus_name", "scrollSpeedValue", "scrollSpeedSlider", "mirrorSizeValue", "mirrorSizeSlider",
          "check_enable_teleprompter", "label_font_name", "toggle_single_script", "toggle_drone_camera",
          "scripts_scrollwindow", "default_text"},
         {"swap_focus_mode", "scrollSpeed", "toggleTeleprompter", "font_bigger", "font_smaller", "singleScript",
          "droneToggle", "mirrorsize"}},
        {"ScriptToolButtonTemplate.xml", {"Button", "ButtonLabel"}, {"selected_script"}},
        {"SWCToolMenu.xml",
         {"manualTab", "assistedTab", "manualTabContent", "assistedTabContent", "ManualLabel", "AssistedLabel",
          "trace_cut_checkbox", "edit_node_type_checkbox", "linker_type_checkbox", "show_counting_points_checkbox",
          "sholl_analysis_checkbox", "swctool_lockRadius", "swc_channel_radio_button", "patch_size_slider",
          "patch_size_value", "swc_types_scrollwindow", "swc_color_radio_button", "knn_slider", "knn_value",
          "calculate_nodes", "clear_nodes"},
         {"manualTab", "assistedTab", "swctool_snapping", "swctool_cut", "swc_patch_size", "swctool_lockRadius",
          "select_swc_color", "edit_node_type", "sholl_analysis", "linker_type", "show_counting_points",
          "calculate_nodes", "set_knn_radius", "clear_nodes"}},
        {"VoiceRecorderToolMenu.xml",
         {"recording_capture_button", "recording_stop_button", "state_description", "recordings_scrollwindow"},
         {"recording_capture", "recording_stop"}},
        {"NarratorToolButtonTemplate.xml", {"Button", "ButtonLabel", "ButtonIconOpen", "ButtonIconClosed", "DurationLabel"},
         {}},
        {"MultiplayerToolMenu.xml",
         {"user_volumes_scrollwindow", "neutral_face", "happy_face", "sad_face", "angry_face", "party_face",
          "mute_icon", "set_teacher_button", "reset_teacher_button", "disconnect_server_button",
          "enable_mirror_mode_checkbox", "rooms_scrollwindow", "rooms_status_label"},
         {"emotion", "mute", "set_teacher", "reset_teacher", "disconnect_multiplayer", "enable_mirror_mode"}},
        {"MultiplayerRoomItemTemplate.xml", {"join_room_button", "room_name", "room_host", "room_state"},
         {"join_room"}},
        {"MultiplayerUserItemTemplate.xml",
         {"username", "user_color", "user_volume_slider", "user_volume_value", "multiplayer_teleport_button",
          "mute_icon", "leader_icon"},
         {"user_volume", "teleport_to"}},
        {"NarratorToolMenu.xml",
         {"recordings_scrollwindow", "BackButton", "volume_slider", "volume_value", "filter_opened_projects_checkbox",
          "recording_capture_button", "capture_label", "pause_play_button", "pause_play_label", "restore_state_button",
          "record_video_button", "trim_remaining_button", "delete_current_recording_button", "state_description"},
         {"recording_pause_play", "recording_capture", "trim_remaining", "recording_delete_current", "record_video",
          "previous_dir", "filter_opened_projects", "change_volume", "restore_state"}},
    };
    return documents;
}

// Children the code finds below a named element.
struct ChildNames
{
    const char* document;
    const char* parent;
    std::vector<const char*> children;
};

const std::vector<ChildNames>& Children()
{
    static const std::vector<ChildNames> children = {
        {"NavigationBar.xml", "ProjectsButton", {"Icon"}},
        {"NavigationBar.xml", "ImageSettingsButton", {"Icon"}},
        {"NavigationBar.xml", "ExitProjectButton", {"Icon"}},
        {"NavigationBar.xml", "TutorialsButton", {"Icon"}},
        {"NavigationBar.xml", "SettingsButton", {"Icon"}},
        {"ToolbarRight.xml", "Tool1Button", {"Icon", "Name", "ToolLabel"}},
        {"ToolbarRight.xml", "Tool2Button", {"Icon", "Name", "ToolLabel"}},
        {"ToolbarRight.xml", "Tool3Button", {"Icon", "Name", "ToolLabel"}},
        {"ToolbarLeft.xml", "Tool1Button", {"Icon", "Name", "ToolLabel"}},
        {"ToolbarLeft.xml", "Tool2Button", {"Icon", "Name", "ToolLabel"}},
        {"ToolbarLeft.xml", "Tool3Button", {"Icon", "Name", "ToolLabel"}},
        {"ToolmenuRight.xml", "LockButtonRight", {"Icon"}},
        {"ToolmenuLeft.xml", "LockButtonLeft", {"Icon"}},
        {"ToolList.xml", "ToolButtomTemplate",
         {"icon", "ToolButtomLabel", "RightToolLabel", "LeftToolLabel", "RestrictedToolLabelTop",
          "RestrictedToolLabelBottom"}},
        {"Toolbar.xml", "ToolButtomTemplate",
         {"icon", "ToolButtomLabel", "RightToolLabel", "LeftToolLabel", "RestrictedToolLabelTop",
          "RestrictedToolLabelBottom"}},
        {"KeyFrameToolMenu.xml", "360_buttons_root", {"x_pos", "x_neg", "y_pos", "y_neg", "z_pos", "z_neg"}},
        {"KeyFrameToolMenu.xml", "keyframe_timeline", {"keyframe_timeline_cursor"}},
        {"ViewerPodium.xml", "PlayPauseButton", {"Icon", "play_pause_label"}},
        {"ViewerPodium.xml", "VolumeButton", {"Icon"}},
        {"TransferFunctionMenu.xml", "Background", {"body"}},
        {"TransferFunctionMenu.xml", "body", {"TransferFunctionMenu", "TransferFunctionColorMenu", "TransferFunctionPresetMenu"}},
        {"TransferFunctionMenu.xml", "TransferFunctionMenu", {"TransferFunctionHistogram", "ColorSlider"}},
        {"TransferFunctionMenu.xml", "TransferFunctionColorMenu",
         {"ColorMenuBackground", "ColorPicker", "ColorPickerCursor", "HueSlider", "ColorPreview", "EditColorPreview",
          "EditColorLabels", "EditSliderButtons", "AddButton"}},
        {"TransferFunctionMenu.xml", "TransferFunctionPresetMenu", {"PresetWindow"}},
        {"MultiSliderAnchorTemplate.xml", "SliderAnchor", {"SliderButton", "SliderValue"}},
        {"MultiSliderAnchorTemplate.xml", "SliderButton", {"SliderButtonBackground"}},
        {"PresetMenuButtonTemplate.xml", "Button", {"ButtonLabel"}},
        {"ConfigMenu.xml", "button_generalTab", {"GeneralLabel"}},
        {"ConfigMenu.xml", "button_octreeTab", {"OctreeLabel"}},
        {"ConfigMenu.xml", "button_captureTab", {"VideoLabel"}},
        {"ConfigMenu.xml", "button_audioTab", {"AudioLabel"}},
        {"ConfigMenu.xml", "button_controllerTab", {"ControllerLabel"}},
        {"ConfigMenu_Audio.xml", "ScrollingList", {"audio_input_list_container", "audio_output_list_container"}},
        {"AudioInputListItem.xml", "item_root", {"item_name"}},
        {"AudioOutputListItem.xml", "item_root", {"item_name"}},
        {"MainMenu.xml", "Background", {"SortingButtons"}},
        {"MainMenu.xml", "SortingButtons", {"filterContainer"}},
        {"MainMenuButtonTemplate.xml", "Button",
         {"thumbnailContainer", "thumbnail", "ButtonLabel", "Number", "lock", "Gray"}},
        {"AlphabetButtonTemplate.xml", "Button", {"ButtonLabel"}},
        {"VolumeActionMenu.xml", "CheckBoxPanel", {"CheckBoxTemplate"}},
        {"VolumeActionMenu.xml", "Background", {"body"}},
        {"VolumeActionMenu.xml", "body", {"SliderPanel"}},
        {"VolumeActionMenu.xml", "SliderPanel", {"SliderBox"}},
        {"ChannelControls.xml", "ChannelControlAnchor", {"ChannelButtonsAnchor", "ChannelSelectorDivider"}},
        {"ChannelControls.xml", "ChannelButtonsAnchor",
         {"GlobalButton", "Channel1Button", "Channel2Button", "Channel3Button", "Channel4Button"}},
        {"HelpMenuButtonTemplate.xml", "Button", {"ButtonLabel"}},
        {"MultipleChoiceItemTemplate.xml", "MultipleChoiceItem", {"Gray", "ThumbnailContainer", "ButtonLabel"}},
        {"MultipleChoiceItemTemplate.xml", "ThumbnailContainer", {"ThumbnailText"}},
        {"MultipleChoiceQuestionItemTemplate.xml", "QuestionItem", {"Gray", "QuestionLabel"}},
        {"MeshReviewButtonTemplate.xml", "Button", {"ButtonLabel", "ButtonStatusLabel", "icon1"}},
        {"ChannelControls.xml", "ChannelSelectorDivider", {"ChannelSliders"}},
    };
    return children;
}

void CollectActions(GUIElement& element, std::set<std::string>& actions)
{
    if (auto* widget = dynamic_cast<GUIWidget*>(&element); widget && !widget->GetAction().empty())
        actions.insert(widget->GetAction());
    element.ForEachChild([&actions](GUIElement* child) { CollectActions(*child, actions); });
}

class MenuDocumentsTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ZvTest::UseAssetMenus(ZV_ASSETS_DIR);
        TQ::FileSystem::AddResourcesSearchPath(ZV_ASSETS_DIR);
    }
    void TearDown() override
    {
        GUILoader::GetInstance().SetSearchPath("");
        GLTest::TearDown();
    }

    static std::unique_ptr<GUIElement> Load(const char* document)
    {
        return std::unique_ptr<GUIElement>(GUILoader::GetInstance().LoadDOC(document));
    }
};

TEST_F(MenuDocumentsTest, EveryNameTheMenusLookUpIsInItsDocument)
{
    for (const DocumentNames& row : Documents())
    {
        const std::unique_ptr<GUIElement> root = Load(row.document);
        ASSERT_NE(root, nullptr) << row.document;
        for (const char* name : row.elements)
            EXPECT_NE(root->FindChild(name), nullptr) << row.document << ": element " << name;
        std::set<std::string> actions;
        CollectActions(*root, actions);
        for (const char* action : row.actions)
            EXPECT_EQ(actions.count(action), 1u) << row.document << ": action " << action;
    }
    for (const ChildNames& row : Children())
    {
        const std::unique_ptr<GUIElement> root = Load(row.document);
        ASSERT_NE(root, nullptr) << row.document;
        GUIElement* parent = root->FindChild(row.parent);
        ASSERT_NE(parent, nullptr) << row.document << ": " << row.parent;
        for (const char* name : row.children)
            EXPECT_NE(parent->FindChild(name), nullptr) << row.document << ": " << row.parent << "/" << name;
    }
}

TEST_F(MenuDocumentsTest, EveryToolIconAndTheLockPicturesAreTextures)
{
    std::ifstream list(std::string(ZV_ASSETS_DIR) + "/Toolchain.xml");
    ASSERT_TRUE(list) << "Toolchain.xml";
    const std::string text((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
    const std::regex iconAttribute("<tool [^>]*icon=\"([^\"]+)\"");
    std::vector<std::string> textures = {
        "lock_visible.pvr", "visible.pvr", "blank.pvr",
        // The main menu's placeholders.
        "defaultProjectThumbnail.pvr", "folderClosed.pvr", "folderClosedSynced.pvr", "zvGuy.pvr",
        // The mesh review's row icon.
        "someMeshIcon.pvr",
        // The volume-action menu's two fixed render-mode boxes.
        "surface_icon.pvr", "average_icon.pvr",
        // The cut-plane tool's blade and radial icons.
        "CutplaneBlades.pvr", "Cutplane_LockCut.pvr", "Cutplane_ResetCut.pvr", "Cutplane_SlabON.pvr",
        "Cutplane_SlabOFF.pvr", "Cutplane_PatchON.pvr", "Cutplane_PatchOFF.pvr",
        // The label and decorator tools' radial icons.
        "show.pvr", "hide.pvr", "next_icon.pvr", "previous_icon.pvr", "Decorator_Arrow.pvr", "Decorator_Box.pvr",
        // The counting tool's radial and prompt icons.
        "Counting_SHOWOutsideROI.pvr", "Counting_HIDEOutsideROI.pvr", "checkMarkCyan.pvr", "checkMarkMagenta.pvr",
        // The ROI tool's radial and hint icons.
        "paint.pvr", "new.pvr", "unlock.pvr", "lock.pvr", "trash.pvr", "color_picker.pvr", "merge.pvr", "x.pvr",
        "newROI.pvr", "resize.pvr", "drag.pvr", "erase.pvr",
        // The measuring tool's radial icons.
        "Measure_Ruler.pvr", "Measure_Angle.pvr", "checkMark.pvr",
        // The mesh selector's radial icons and its label's plate.
        "mask.pvr", "Transformation_ResetMesh.pvr", "Decorator_ArrowX.pvr", "citationBackground.pvr",
        // The drawing tool's radial icons.
        "stopIcon.pvr", "singleVolume.pvr",
        // The camera tool's flash.
        "cameraFlash.pvr",
        // The skeleton tool's radial icons.
        "spin.pvr", "x.pvr", "checkMark.pvr", "Decorator_ArrowX.pvr",
        // The voice recorder's radial icons and the narration lists' open folder.
        "captureIcon.pvr", "folderOpen.pvr",
        // The mesh review tool's radial icons.
        "skip.pvr",
        // The multiplayer tool's radial icons and its list's mute mark.
        "micOn.pvr", "micOff.pvr", "confetti.pvr", "micOffRed.pvr",
        // The studio camera tool's radial icons.
        "Drone_CameraON.pvr", "Drone_CameraOFF.pvr", "Drone_FocusUSER.pvr", "Drone_FocusDATA.pvr",
        "Drone_SelfieStickUP.pvr", "Drone_SelfieStickDOWN.pvr",
        // The narrator's radial icons.
        "playIcon.pvr", "pauseIcon.pvr", "captureIcon.pvr", "stopIcon.pvr", "next_icon.pvr", "previous_icon.pvr"};
    size_t tools = 0;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), iconAttribute); match != std::sregex_iterator();
         ++match, ++tools)
        textures.push_back((*match)[1]);
    EXPECT_GT(tools, 0u);
    for (const std::string& name : textures)
        EXPECT_NE(TextureManager::GetInstance().GetTexture(name, false), nullptr) << name;
}

TEST_F(MenuDocumentsTest, ThePromptsAnswerButtonsCarryTheAnchorsThePromptRewrites)
{
    // Rewriting an anchor only changes one the document already has.
    const std::unique_ptr<GUIElement> root = Load("Prompt.xml");
    ASSERT_NE(root, nullptr);
    for (const char* name : {"Option1Button", "Option2Button"})
    {
        std::set<int> kinds;
        for (const LayoutAnchor& anchor : root->FindChild(name)->GetLayoutAnchors())
            if (anchor.mode == LayoutAnchor::Pt)
                kinds.insert(anchor.kind);
        EXPECT_EQ(kinds.count(LayoutAnchor::Width), 1u) << name;
        EXPECT_EQ(kinds.count(LayoutAnchor::Left), 1u) << name;
    }
}
} // namespace
