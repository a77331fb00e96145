#include "toolchain/components/keyframetool/KeyFrameToolMenuHandler.h"

#include "capture/CaptureManager.h"
#include "configsettings/ConfigManager.h"
#include "core/Core.h"
#include "core/KeyFrameVideo.h"
#include "keyframes/ITrack.h"
#include "keyframes/KeyFrameManager.h"
#include "keyframes/WorldStateSnapshot.h"
#include "keyframes/WorldStateTrack.h"
#include "menustates/MenuStateMachine.h"
#include "multiplayer/MultiplayerClient.h"
#include "room/RoomManager.h"
#include "statesync/WorldState.h"
#include "taskmanager/taskmanager.h"
#include "toolchain/Tool.h"
#include "toolchain/components/MenuElementEdits.h"
#include "toolchain/components/keyframetool/KeyFrameToolLogic.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIQuadMesh.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUITimeline.h"
#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

namespace
{
constexpr int32_t kKeyFramePageTrack = KeyFrameToolLogic::kUserTrack;
const char* const kMarkerMaterial = "timeline_event";
const char* const kStaticCursorMaterial = "keyframe_cursor_static";
const char* const kPulsingCursorMaterial = "keyframe_cursor_pulsing";
const char* const kAxisNames[] = {"x_pos", "x_neg", "y_pos", "y_neg", "z_pos", "z_neg"};

bool IsOnKeyFrame(const KeyFrameSpan& span)
{
    return !(span.start == -1 && span.hold == -1);
}

// Replaces the anchor of that kind, or adds it.
void PlaceTimelineAnchor(GUIElement& element, int kind, int mode, float value)
{
    element.RemoveAnchor(kind);
    element.AddLayoutAnchor(kind, mode, value);
}

// A new instance of a sprite material with the program; none without a graphics context.
std::shared_ptr<TQ::MaterialInstance> NewSpriteMaterial(const char* name, const char* program)
{
    if (!TQ::GLEntryPointsLoaded())
        return nullptr;
    const std::string file(program);
    TQ::Shader* shader = ShaderCache::GetInstance().GetProgram(file + ".fs", file + ".vs", "");
    const TQ::MaterialPtr material = TQ::MaterialLibrary::GetInstance().CreateMaterial(name, shader);
    return material ? material->CreateInstance(name) : nullptr;
}

void SetControlEnabledLook(GUIElement* element, bool enabled, const char* on, const char* off)
{
    if (!element)
        return;
    element->SetActive(enabled);
    PaintWithColourVariable(element, enabled ? on : off);
}

void SetPageSliderValue(GUIElement* element, float value)
{
    if (auto* slider = dynamic_cast<GUISlider*>(element))
        slider->SetValue(value);
}
} // namespace

KeyFrameToolMenuHandler::KeyFrameToolMenuHandler(Tool* tool) : ToolMenuHandler(tool) {}

KeyFrameToolMenuHandler::~KeyFrameToolMenuHandler()
{
    *m_alive = false;
    m_rotationTemplate.reset();
    m_markerMaterial.reset();
}

GUIElement* KeyFrameToolMenuHandler::Find(const char* name) const
{
    return m_menuRoot ? m_menuRoot->FindChild(name) : nullptr;
}

GUITimeline* KeyFrameToolMenuHandler::GetTimeline() const
{
    return dynamic_cast<GUITimeline*>(Find("keyframe_timeline"));
}

KeyFrameManager* KeyFrameToolMenuHandler::Manager() const
{
    const Core* core = GetTool()->GetCore();
    return core ? core->GetKeyFrameManager() : nullptr;
}

KeyFrameToolLogic* KeyFrameToolMenuHandler::Logic() const
{
    return GetTool()->GetComponent<KeyFrameToolLogic>();
}

bool KeyFrameToolMenuHandler::IsMineDirty() const
{
    const std::pair<bool, bool> dirty = Manager()->GetAreMenusDirty();
    return GetTool()->GetHandFlag() ? dirty.first : dirty.second;
}

void KeyFrameToolMenuHandler::ClearMineDirty()
{
    std::pair<bool, bool> dirty = Manager()->GetAreMenusDirty();
    (GetTool()->GetHandFlag() ? dirty.first : dirty.second) = false;
    Manager()->SetAreMenusDirty(dirty.first, dirty.second);
}

void KeyFrameToolMenuHandler::LoadRotationTemplate()
{
    if (m_rotationTemplate)
        return;
    std::unique_ptr<GUIElement> document(GUILoader::GetInstance().LoadDOC(kRotationTemplateFile));
    GUIElement* found = document ? document->FindChild("keyframe_rotation") : nullptr;
    if (!found)
    {
        LogMessage(LogError, "%s has no element \"keyframe_rotation\": rotations are not marked.",
                   kRotationTemplateFile);
        return;
    }
    m_rotationTemplate.reset(found->CloneTree());
}

KeyFrameToolMenuHandler::MarkerPlace KeyFrameToolMenuHandler::EventMarkerPlace(int32_t start, int32_t hold,
                                                                               int32_t totalMs)
{
    MarkerPlace place;
    if (totalMs <= 0)
        return place;
    place.left = float(double(start) * 100.0 / totalMs);
    place.width = hold == 0 ? kFixedMarkerPoints : float(double(hold) * 100.0 / totalMs);
    place.fixedWidth = hold == 0;
    return place;
}

int32_t KeyFrameToolMenuHandler::PickedTime(int32_t ms, int32_t lastStart)
{
    const int64_t cap = lastStart < 0 ? kPickReachMs : int64_t(lastStart) + kPickReachMs;
    const int64_t rounded = int64_t(ms) - int64_t(ms) % 100;
    return static_cast<int32_t>(std::min(cap, rounded));
}

int32_t KeyFrameToolMenuHandler::HoldFromSeconds(float seconds)
{
    // A hold beyond the count is held at its end; the track refuses what overlaps.
    const double ms = std::min(std::trunc(double(seconds) * 1000.0), double(std::numeric_limits<int32_t>::max()));
    const auto hold = static_cast<int32_t>(ms);
    return hold - hold % 100;
}

std::string KeyFrameToolMenuHandler::AxisName(const glm::vec3& direction)
{
    if (direction == glm::vec3(0.0f))
        return {};
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = 0; sign < 2; ++sign)
        {
            glm::vec3 unit(0.0f);
            unit[axis] = sign == 0 ? 1.0f : -1.0f;
            if (direction == unit)
                return kAxisNames[axis * 2 + sign];
        }
    return "custom";
}

GUIElement* KeyFrameToolMenuHandler::LoadMenu()
{
    m_menuRoot = GUILoader::GetInstance().LoadDOC(kMenuFile);
    if (!m_menuRoot)
        return nullptr;
    LoadRotationTemplate();
    m_markerMaterial = NewSpriteMaterial(kMarkerMaterial, "Sprite");
    m_cursorLook = 0;
    if (auto* window = dynamic_cast<GUIScrollWindow*>(Find("keyframe_timeline_scrollwindow")))
        window->SetSnapInterval(std::numeric_limits<float>::min());
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    KeyFrameManager* keyFrames = Manager();
    if (!controller || !keyFrames)
        return m_menuRoot;
    const bool right = controller->GetIsRightHand();
    SetZoom(ConfigManager::GetFloatVariable(right ? "timelineZoomR" : "timelineZoomL"), right);
    Refresh();
    if (GUITimeline* timeline = GetTimeline())
    {
        // The pick may come from the GUI dispatch: the time changes when the
        // main-thread jobs run, and not at all once this handler is gone.
        const std::weak_ptr<bool> alive = m_alive;
        timeline->SetSeekCallback([this, alive](int32_t ms) {
            TaskManager::GetInstance().PushMainThreadJob(new MainThreadJob([this, alive, ms] {
                if (const std::shared_ptr<bool> living = alive.lock(); living && *living)
                    SetTimeFromTimeline(ms);
            }));
        });
    }
    RebuildTimeline(keyFrames->GetTotalTime(), true);
    return m_menuRoot;
}

void KeyFrameToolMenuHandler::SetZoom(float zoom, bool rightHand)
{
    ConfigManager::SetFloatVariable(rightHand ? "timelineZoomR" : "timelineZoomL", zoom);
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
    SetPageSliderValue(Find("keyframe_timeline_zoom_slider"), zoom);
    GUITimeline* timeline = GetTimeline();
    if (!timeline)
        return;
    timeline->SetZoom(zoom);
    if (auto* window = dynamic_cast<GUIScrollWindow*>(Find("keyframe_timeline_scrollwindow")))
        window->SetScrollingLength(zoom * timeline->GetBaseWidth());
}

void KeyFrameToolMenuHandler::SetTimeFromTimeline(int32_t ms)
{
    KeyFrameManager* keyFrames = Manager();
    const std::shared_ptr<ITrack> track = keyFrames ? keyFrames->GetKeyFrameTrack(kKeyFramePageTrack) : nullptr;
    if (!track)
        return;
    const std::map<int32_t, int32_t> keys = track->GetKeyFrames();
    const int32_t time = PickedTime(ms, keys.empty() ? -1 : keys.rbegin()->first);
    const KeyFrameToolLogic* logic = Logic();
    if (logic && logic->GetMoveMode())
        keyFrames->SetTimeAndMoveKeyFrame(kKeyFramePageTrack, time);
    else
        keyFrames->SetTime(time, false);
    Refresh();
}

void KeyFrameToolMenuHandler::RemoveMarker(GUIElement& timeline, GUIElement* child)
{
    if (!child)
        return;
    const std::string& name = child->GetName();
    if (name.find("keyframe_event") == std::string::npos && name.find("keyframe_rotation") == std::string::npos)
        return;
    delete timeline.RemoveChild(child);
}

void KeyFrameToolMenuHandler::AddEventMarker(int32_t start, int32_t hold, bool selected, int number)
{
    GUITimeline* timeline = GetTimeline();
    KeyFrameManager* keyFrames = Manager();
    const int32_t total = keyFrames ? keyFrames->GetTotalTime() : 0;
    if (!timeline || total <= 0)
        return;
    const MarkerPlace place = EventMarkerPlace(start, hold, total);
    char name[64];
    std::snprintf(name, sizeof(name), "keyframe_event_%d", start);
    const auto quad = [this](GUIElement& element, const char* colour) {
        if (m_markerMaterial)
        {
            RenderProxy& proxy = element.GetProxy();
            proxy.SetMesh(GUIQuadMesh::Create());
            proxy.SetMaterialInstance(m_markerMaterial);
        }
        PaintWithColourVariable(&element, colour);
    };

    if (selected)
    {
        // Added first, so that it lies behind the marker.
        auto* background = new GUIElement();
        background->SetNameAndActor(std::string(name) + "_background", nullptr);
        background->AddLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Rel, place.left - 0.25f);
        if (place.fixedWidth)
            background->AddLayoutAnchor(LayoutAnchor::Width, LayoutAnchor::Pt, 10.0f);
        else
            background->AddLayoutAnchor(LayoutAnchor::Width, LayoutAnchor::Rel, place.width + 0.5f);
        background->AddLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Rel, 28.0f);
        background->AddLayoutAnchor(LayoutAnchor::Height, LayoutAnchor::Rel, 44.0f);
        quad(*background, "ContrastAccent");
        timeline->AddChild(background);
    }

    auto* marker = new GUIElement();
    marker->SetNameAndActor(name, nullptr);
    marker->AddLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Rel, place.left);
    marker->AddLayoutAnchor(LayoutAnchor::Width, place.fixedWidth ? LayoutAnchor::Pt : LayoutAnchor::Rel, place.width);
    marker->AddLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Rel, 30.0f);
    marker->AddLayoutAnchor(LayoutAnchor::Height, LayoutAnchor::Rel, 40.0f);
    quad(*marker, number % 2 == 1 ? "AccentSolid" : "AccentBrightSolid");

    auto* label = new GUILabel();
    label->SetNameAndActor(std::string(name) + "_label", nullptr);
    label->SetTextAndSize(" F" + std::to_string(number) + " ", TextEngine::GetInstance().GetFontStyleIndex("Minimum"),
                          true);
    label->SetAlignment(TextEngine::BOTTOM);
    label->AddLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Pt, -10.0f);
    label->AddLayoutAnchor(LayoutAnchor::Bottom, LayoutAnchor::Rel, -45.0f);
    label->AddLayoutAnchor(LayoutAnchor::Width, LayoutAnchor::Abs, 0.0f);
    label->AddLayoutAnchor(LayoutAnchor::Height, LayoutAnchor::Abs, 0.0f);
    marker->AddChild(label);
    timeline->AddChild(marker);
}

void KeyFrameToolMenuHandler::AddRotationMarker(int32_t from, int32_t to)
{
    GUITimeline* timeline = GetTimeline();
    KeyFrameManager* keyFrames = Manager();
    const int32_t total = keyFrames ? keyFrames->GetTotalTime() : 0;
    if (!timeline || !m_rotationTemplate || total <= 0)
        return;
    GUIElement* marker = m_rotationTemplate->CloneTree();
    marker->SetName("keyframe_rotation_" + std::to_string(from));
    PlaceTimelineAnchor(*marker, LayoutAnchor::Left, LayoutAnchor::Rel, float(double(from) * 100.0 / total));
    PlaceTimelineAnchor(*marker, LayoutAnchor::Width, LayoutAnchor::Rel, float((double(to) - from) * 100.0 / total));
    PaintWithColourVariable(marker, "ContrastAccent");
    timeline->AddChild(marker);
}

void KeyFrameToolMenuHandler::RebuildTimeline(int32_t totalMs, bool force)
{
    GUITimeline* timeline = GetTimeline();
    KeyFrameManager* keyFrames = Manager();
    const std::shared_ptr<ITrack> track = keyFrames ? keyFrames->GetKeyFrameTrack(kKeyFramePageTrack) : nullptr;
    if (!timeline || !track)
        return;
    if (timeline->HasRebuiltTicks() || IsMineDirty() || force)
    {
        std::vector<GUIElement*> children;
        timeline->ForEachChild([&children](GUIElement* child) { children.push_back(child); });
        for (GUIElement* child : children)
            RemoveMarker(*timeline, child);

        const std::map<int32_t, int32_t> keys = track->GetKeyFrames();
        const auto* states = dynamic_cast<const WorldStateTrack*>(track.get());
        for (auto key = keys.begin(); states && key != keys.end(); ++key)
        {
            if (key == keys.begin() || !states->HasRotationAt(key->first))
                continue;
            const auto previous = std::prev(key);
            AddRotationMarker(previous->first + previous->second, key->first);
        }
        const KeyFrameSpan current = keyFrames->GetKeyFrameTime(kKeyFramePageTrack);
        int number = 0;
        for (const auto& [start, hold] : keys)
            AddEventMarker(start, hold, start == current.start && hold == current.hold, ++number);

        ClearMineDirty();
        timeline->SetRebuiltTicks(false);
        const KeyFrameToolLogic* logic = Logic();
        SetElementChecked(Find("move_keyframe_checkbox"), logic && logic->GetMoveMode());
        SetLabelText(Find("capture_button_label"), keyFrames->GetIsCapturing() ? "Cancel export" : "Export video");
        SetLabelText(Find("pause_play_button_label"),
                     keyFrames->GetPlayKeyFrameSequence() ? "Pause key frames" : "Preview key frames");
    }
    timeline->SetLength(totalMs);
}

void KeyFrameToolMenuHandler::ShowCursor(bool onKey)
{
    GUIElement* cursor = Find("keyframe_timeline_cursor");
    const int look = onKey ? 1 : 2;
    if (!cursor || look == m_cursorLook)
        return;
    m_cursorLook = look;
    // Between key frames the cursor pulses.
    const std::shared_ptr<TQ::MaterialInstance> material = onKey
                                                               ? NewSpriteMaterial(kStaticCursorMaterial, "Sprite")
                                                               : NewSpriteMaterial(kPulsingCursorMaterial, "SpritePulsing");
    if (material)
    {
        if (!cursor->GetProxy().GetMesh())
            cursor->GetProxy().SetMesh(GUIQuadMesh::Create());
        cursor->GetProxy().SetMaterialInstance(material);
    }
}

void KeyFrameToolMenuHandler::ShowRotationButtons(bool onKey, bool rotating)
{
    GUIElement* root = Find("360_buttons_root");
    KeyFrameManager* keyFrames = Manager();
    keyFrames->SetShowRotationHandle(rotating);
    if (!root)
        return;
    // Shown always, so that the buttons' colours tell whether they can be used.
    root->SetActive(rotating);
    std::string axis;
    const Core* core = GetTool()->GetCore();
    if (rotating && core && core->GetWorldState())
        axis = AxisName(KeyFrames::ReadGlobal<glm::vec3>(*core->GetWorldState(), KeyFrames::kRotationDirectionOffset));
    root->ForEachChild([&](GUIElement* child) {
        if (rotating && !axis.empty() && child->GetName() == axis)
            PaintWithColourVariable(child, "AccentDarker");
        else if (rotating)
            PaintWithColourVariable(child, "Button");
        else
            PaintWithColourVariable(child, onKey ? "Button" : "InactiveButton");
    });
}

void KeyFrameToolMenuHandler::Refresh()
{
    KeyFrameManager* keyFrames = Manager();
    const std::shared_ptr<ITrack> track = keyFrames ? keyFrames->GetKeyFrameTrack(kKeyFramePageTrack) : nullptr;
    if (!track)
        return;
    const int32_t time = keyFrames->GetTime();
    RebuildTimeline(keyFrames->GetTotalTime(), IsMineDirty() || time != keyFrames->GetLastTime());
    if (GUITimeline* timeline = GetTimeline(); timeline && timeline->GetLength() > 0)
        if (GUIElement* cursor = Find("keyframe_timeline_cursor"))
            PlaceTimelineAnchor(*cursor, LayoutAnchor::Left, LayoutAnchor::Rel,
                        float(double(time) * 100.0 / timeline->GetLength()));

    const KeyFrameSpan current = keyFrames->GetKeyFrameTime(kKeyFramePageTrack);
    const std::map<int32_t, int32_t> keys = track->GetKeyFrames();
    const bool onKey = IsOnKeyFrame(current);
    const bool hasKeys = !keys.empty();
    SetControlEnabledLook(Find("delete_keyframe_button"), onKey, "AccentDark", "InactiveButton");
    SetControlEnabledLook(Find("move_keyframe_checkbox"), onKey, "AccentSolid", "InactiveLightGray");
    for (const char* name : {"prev_keyframe_button", "next_keyframe_button"})
        SetControlEnabledLook(Find(name), hasKeys, "Button", "InactiveButton");
    SetControlEnabledLook(Find("keyframe_hold_slider"), onKey, "AccentDark", "InactiveLightGray");
    for (const char* name : {"delete_all_keyframes_button", "pause_play_button", "export_button"})
        SetControlEnabledLook(Find(name), hasKeys, "AccentDark", "InactiveButton");

    const bool rotating = onKey && current.start != keys.begin()->first;
    ShowRotationButtons(onKey, rotating);
    ShowCursor(onKey);
    if (!onKey)
    {
        SetPageSliderValue(Find("keyframe_hold_slider"), 0.0f);
        SetLabelText(Find("current_keyframe_label"), "<b>No Frame</b>");
        return;
    }
    SetPageSliderValue(Find("keyframe_hold_slider"), float(current.hold) * 0.001f);
    int number = 0;
    for (const auto& key : keys)
    {
        ++number;
        if (key.first == current.start)
            break;
    }
    SetLabelText(Find("current_keyframe_label"), "<b>Frame " + std::to_string(number) + "</b>");
}

void KeyFrameToolMenuHandler::Update(float /*seconds*/)
{
    Refresh();
}

void KeyFrameToolMenuHandler::ApplyHold(float seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0f)
    {
        if (!m_loggedBadHold)
            LogMessage(LogWarning, "A key frame's hold of %f s is not one; it is ignored.", double(seconds));
        m_loggedBadHold = true;
        return;
    }
    SetPageSliderValue(Find("keyframe_hold_slider"), seconds);
    KeyFrameManager* keyFrames = Manager();
    const KeyFrameSpan current = keyFrames->GetKeyFrameTime(kKeyFramePageTrack);
    const std::shared_ptr<ITrack> track = keyFrames->GetKeyFrameTrack(kKeyFramePageTrack);
    if (!IsOnKeyFrame(current) || !track)
        return;
    keyFrames->SetTime(current.start, false);
    // The track keeps the hold only when the key frame then overlaps no other.
    track->MoveKeyFrame(current.start, current.start, HoldFromSeconds(seconds));
    keyFrames->SetAreMenusDirty(true, true);
}

void KeyFrameToolMenuHandler::ApplyRotation(const TQ::BasicEvents::GUIAction& event)
{
    Core* core = GetTool()->GetCore();
    KeyFrameManager* keyFrames = Manager();
    MultiplayerClient* client = core ? core->GetMultiplayerClient() : nullptr;
    const std::shared_ptr<ITrack> track = keyFrames->GetKeyFrameTrack(kKeyFramePageTrack);
    const bool known = event.argument.empty() || std::find(std::begin(kAxisNames), std::end(kAxisNames),
                                                           event.argument) != std::end(kAxisNames);
    if (!known)
    {
        if (!m_loggedBadRotation)
            LogMessage(LogWarning, "The rotation \"%s\" is not an axis; it is ignored.", event.argument.c_str());
        m_loggedBadRotation = true;
        return;
    }
    if (!client || !track)
        return;
    if (!event.checked)
    {
        client->UpdateRotationCount(0);
        client->UpdateRotationDirection(glm::vec3(0.0f));
    }
    else if (event.argument.empty())
    {
        client->UpdateRotationCount(1);
        client->UpdateRotationDirection(keyFrames->GetRotationDirection());
    }
    else
    {
        glm::vec3 direction(0.0f);
        direction[event.argument[0] - 'x'] = event.argument.compare(2, 3, "pos") == 0 ? 1.0f : -1.0f;
        client->UpdateRotationCount(1);
        client->UpdateRotationDirection(direction);
    }
    // The key frame under the cursor is recorded again with the spin.
    track->AddKeyFrameWithState(keyFrames->GetTime(), 0, false);
    keyFrames->SetAreMenusDirty(true, true);
    Refresh();
}

void KeyFrameToolMenuHandler::ToggleCapture()
{
    Core* core = GetTool()->GetCore();
    KeyFrameManager* keyFrames = Manager();
    const std::shared_ptr<ITrack> track = keyFrames->GetKeyFrameTrack(kKeyFramePageTrack);
    if (!track || track->GetKeyFrames().empty())
        return;
    if (keyFrames->GetIsCapturing())
    {
        if (CaptureManager* capture = core->GetCaptureManager())
            capture->SetReciever(nullptr);
        keyFrames->SetIsCapturing(false);
        if (RoomManager* room = core->GetRoom(); room && room->HasProgressBar())
            room->CloseProgressBar();
    }
    else
        RecordKeyFrameSequence(*core);
    keyFrames->SetAreMenusDirty(true, true);
}

void KeyFrameToolMenuHandler::AskToDelete(bool all)
{
    Core* core = GetTool()->GetCore();
    MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr;
    if (!menus || (all && !core->GetProject()))
        return;
    // The prompt belongs to Core, as does the manager; the page may be gone by the answer.
    KeyFrameManager* keyFrames = Manager();
    const std::weak_ptr<bool> alive = m_alive;
    const auto refresh = [this, alive] {
        if (const std::shared_ptr<bool> living = alive.lock(); living && *living)
            Refresh();
    };
    std::function<void()> remove;
    if (all)
        remove = [this, keyFrames, alive, refresh] {
            keyFrames->DeleteAllKeyFrames();
            if (const std::shared_ptr<bool> living = alive.lock(); living && *living)
                RebuildTimeline(keyFrames->GetTotalTime(), true);
            refresh();
        };
    else
        remove = [keyFrames, refresh] {
            keyFrames->DeleteCurrentKeyFrame(kKeyFramePageTrack);
            keyFrames->JumpTimeToKeyFrame(kKeyFramePageTrack, false);
            keyFrames->SetAreMenusDirty(true, true);
            refresh();
        };
    menus->ShowPrompt("This cannot be undone.", all ? "Delete all key frames?" : "Delete selected key frame?",
                      "Cancel", "Delete", "", {}, remove, {}, nullptr);
}

void KeyFrameToolMenuHandler::OnGUIAction(const TQ::BasicEvents::GUIAction& event)
{
    KeyFrameManager* keyFrames = Manager();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!controller || !keyFrames)
        return;
    const std::shared_ptr<ITrack> track = keyFrames->GetKeyFrameTrack(kKeyFramePageTrack);
    const bool hasKeys = track && !track->GetKeyFrames().empty();
    if (event.action == "keyframe_timeline_zoom")
        SetZoom(event.value1, controller->GetIsRightHand());
    else if (event.action == "keyframe_hold")
        ApplyHold(event.value1);
    else if (event.action == "keyframe_pause_play")
    {
        if (!hasKeys)
            return;
        if (KeyFrameToolLogic* logic = Logic())
            logic->SetMoveMode(false);
        keyFrames->SetPlayKeyFrameSequence(!keyFrames->GetPlayKeyFrameSequence());
        keyFrames->SetAreMenusDirty(true, true);
    }
    else if (event.action == "jump_next" || event.action == "jump_previous")
    {
        keyFrames->JumpTimeToKeyFrame(kKeyFramePageTrack, event.action == "jump_next");
        Refresh();
    }
    else if (event.action == "move_keyframe")
    {
        if (KeyFrameToolLogic* logic = Logic())
            logic->SetMoveMode(event.checked);
        keyFrames->SetAreMenusDirty(true, true);
    }
    else if (event.action == "delete_keyframe")
        AskToDelete(false);
    else if (event.action == "delete_all_keyframes")
        AskToDelete(true);
    else if (event.action == "360")
        ApplyRotation(event);
    else if (event.action == "keyframe_capture")
        ToggleCapture();
}
