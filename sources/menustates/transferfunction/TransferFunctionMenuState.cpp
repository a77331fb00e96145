#include "menustates/transferfunction/TransferFunctionMenuState.h"

#include "foundation/voxels/renderschemes/TransferFunction.h"
#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/MenuVolumeProject.h"
#include "menustates/WorldStateKeyFrame.h"
#include "menustates/transferfunction/HueColor.h"
#include "menustates/transferfunction/TransferFunctionPresets.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfbo.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIDraggable.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIMultiSlider.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqmaterials/Material.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>

namespace
{
constexpr float kNearDistance = 0.1f;
constexpr float kPickerInset = 0.02f;
constexpr float kPresetButtonPitch = 0.17f;
constexpr float kDisplayGamma = 2.2f;
constexpr int kNarrationRecording = 1;
constexpr int kNarrationPlaying = 2;
constexpr int kNarrationPaused = 3;
constexpr int kClientConnected = 2;
// The views that a drag on the histogram hides: the navigation bar and the right tool menu.
constexpr int kNavigationBarView = 1;
constexpr int kRightToolMenuView = 4;

// A whole decimal integer, or nothing.
bool ParseIndex(const std::string& text, int& index)
{
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, index);
    return error == std::errc() && last == end && !text.empty();
}

glm::vec3 Linear(const glm::vec3& display)
{
    return glm::vec3(std::pow(display.r, kDisplayGamma), std::pow(display.g, kDisplayGamma),
                     std::pow(display.b, kDisplayGamma));
}

void SetChildrenActive(GUIElement* element, bool active)
{
    if (element)
        element->ForEachChild([active](GUIElement* child) { child->SetActive(active); });
}

void SetChildrenVisible(GUIElement* element, bool visible)
{
    if (element)
        element->ForEachChild([visible](GUIElement* child) { child->SetVisible(visible); });
}

void SetChildrenVisibleExcept(GUIElement* element, const std::string& except, bool visible)
{
    if (element)
        element->ForEachChild([&except, visible](GUIElement* child) {
            if (child->GetName() != except)
                child->SetVisible(visible);
        });
}

void SetVisible(GUIElement* element, bool visible)
{
    if (element)
        element->SetVisible(visible);
}

void SetColor(GUIElement* element, const glm::vec4& color)
{
    if (element)
        element->GetProxy().SetColor(color);
}

// Writes an array uniform into the element's program and its first entry into the
// material, whose upload at drawing time would otherwise reset that entry.
template <typename T>
void SetUniformArray(GUIElement* element, const std::string& name, const T* values, size_t count)
{
    if (!element || count == 0)
        return;
    const TQ::MaterialInstancePtr& instance = element->GetProxy().GetMaterialInstance();
    TQ::Shader* shader = instance ? instance->GetShader() : nullptr;
    if (!shader)
        return;
    if (TQ::Parameter* parameter = instance->GetMaterial()->FindParameter(name))
    {
        if constexpr (std::is_same_v<T, glm::vec4>)
            parameter->SetVec4(instance->GetValues(), values[0]);
        else
            parameter->SetVec2(instance->GetValues(), values[0]);
    }
    const TQ::Shader::UniformInfo uniform = shader->GetUniform(name);
    if (uniform.location == -1)
        return;
    shader->Use();
    const auto n = static_cast<GLsizei>(std::min(count, static_cast<size_t>(std::max(uniform.count, 1))));
    if constexpr (std::is_same_v<T, glm::vec4>)
        glUniform4fv(uniform.location, n, glm::value_ptr(values[0]));
    else
        glUniform2fv(uniform.location, n, glm::value_ptr(values[0]));
}

bool IsBlank(const std::vector<glm::vec4>& bins)
{
    return std::all_of(bins.begin(), bins.end(), [](const glm::vec4& bin) { return bin == glm::vec4(0.0f); });
}

void SetUniformInt(GUIElement* element, const std::string& name, int value)
{
    const TQ::MaterialInstancePtr& instance = element ? element->GetProxy().GetMaterialInstance() : nullptr;
    if (!instance)
        return;
    if (TQ::Parameter* parameter = instance->GetMaterial()->FindParameter(name))
        parameter->SetInt(instance->GetValues(), value);
}
} // namespace

TransferFunctionMenuState::TransferFunctionMenuState(MenuStateMachine* machine) : MenuState(machine)
{
    m_anchorTemplate.reset(GUILoader::GetInstance().LoadDOC("MultiSliderAnchorTemplate.xml"));
    m_presetButtonTemplate.reset(GUILoader::GetInstance().LoadDOC("PresetMenuButtonTemplate.xml"));
    if (IMenuVolumeProject* project = GetHost().GetMenuVolumeProject())
        m_transferFunction = project->GetTransferFunction();
}

TransferFunctionMenuState::~TransferFunctionMenuState()
{
    if (m_transferFunction && m_document && m_dragFocus)
        SetDragFocus(false);
}

void TransferFunctionMenuState::Exit()
{
    if (m_transferFunction)
        m_transferFunction->SetLocked(false);
}

GUIElement* TransferFunctionMenuState::Find(const std::string& name) const
{
    return m_document ? m_document->FindChild(name) : nullptr;
}

void TransferFunctionMenuState::Enter()
{
    if (!m_transferFunction)
        return;
    RegisterActionReceiver();
    m_document.reset(GUILoader::GetInstance().LoadDOC("TransferFunctionMenu.xml"));
    if (!m_document)
        return;
    SetVisible(Find("RemoveOpacityAnchorLabel"), m_removeMode);
    LoadPresets();
    RebuildColorAnchors();
    ShowPresetPage(0);
    ShowColorMenu(false, false);
    ShowPresetMenu(false);
    SetPresetOptions(!m_presetName.empty());

    IMenuVolumeProject* project = GetHost().GetMenuVolumeProject();
    std::vector<glm::vec4> histogram = project ? project->GetHistogram() : std::vector<glm::vec4>();
    // The volume's analysis keeps its bins from the start, all zero until a
    // histogram has been made: such bins are no histogram yet.
    if (IsBlank(histogram))
    {
        m_histogramPending = true;
        histogram.assign(1, glm::vec4(0.0f));
        if (project)
            project->CreateHistogram();
    }
    UploadHistogram(histogram);
    const glm::vec4 accent = GUILoader::GetInstance().GetColorVariable("AccentSolid");
    SetUniformArray(Find("TransferFunctionHistogram"), "u_opacityColor", &accent, 1);
    RefreshCurve(true);
}

void TransferFunctionMenuState::LoadPresets()
{
    TransferFunctionPresets::SeedUserFile();
    if (TransferFunctionPresets::ReadUserFile(m_presets))
        return;
    // A user file that does not parse stays as it is; the shipped presets stand in.
    if (TQ::FileSystem::IsFile(TransferFunctionPresets::UserFilePath(), TQ::Location::WorkingDir))
        LogMessage(LogWarning, "%s is not readable; showing the shipped presets", TransferFunctionPresets::kUserFile);
    if (!TransferFunctionPresets::ReadDefaults(m_presets))
        m_presets = Json::Value(Json::objectValue);
}

void TransferFunctionMenuState::UploadHistogram(const std::vector<glm::vec4>& bins)
{
    SetUniformArray(Find("TransferFunctionHistogram"), "u_histogram[0]", bins.data(), bins.size());
}

void TransferFunctionMenuState::Update(float)
{
    m_retiredElements.clear();
    if (!m_histogramPending || !m_transferFunction)
        return;
    IMenuVolumeProject* project = GetHost().GetMenuVolumeProject();
    const std::vector<glm::vec4> histogram = project ? project->GetHistogram() : std::vector<glm::vec4>();
    if (IsBlank(histogram))
        return;
    m_histogramPending = false;
    UploadHistogram(histogram);
    RefreshCurve(true);
}

void TransferFunctionMenuState::Close()
{
    m_anchorTemplate.reset();
    m_presetButtonTemplate.reset();
    GetMachine().PopState();
}

void TransferFunctionMenuState::Retire(GUIElement* element)
{
    if (!element || !m_document)
        return;
    element->UnregisterEvents();
    if (GUIElement* detached = m_document->RemoveChild(element))
        m_retiredElements.emplace_back(detached);
}

void TransferFunctionMenuState::EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& event)
{
    if (!m_transferFunction || !m_document)
        return;
    const std::string& action = event.action;
    if (action == "transferFunction_exit")
    {
        GUIElement* main = Find("TransferFunctionMenu");
        if (main && main->IsVisible())
            Close();
        else
        {
            ShowColorMenu(false, false);
            ShowPresetMenu(false);
        }
    }
    else if (action == "closeMenu")
    {
        ShowColorMenu(false, false);
        ShowPresetMenu(false);
    }
    else if (action == "dragHistogram")
    {
        EditOpacityAt({event.value1, event.value2}, event.inProgress);
        m_transferFunction->SetLocked(event.inProgress);
        if (GUIElement* window = Find("PresetWindow"))
        {
            window->SetActive(false);
            SetChildrenActive(window, false);
        }
    }
    else if (action == "removeOpacityAnchor")
    {
        if (m_transferFunction->GetAlphaPoints().empty())
            return;
        m_removeMode = !m_removeMode;
        SetVisible(Find("RemoveOpacityAnchorLabel"), m_removeMode);
    }
    else if (action == "openColorMenu")
        ShowColorMenu(true, false);
    else if (action == "openEditColorMenu")
    {
        int index = 0;
        if (!ParseIndex(event.argument, index))
            return;
        m_editIndex = index;
        ShowColorMenu(true, true);
    }
    else if (action == "slide_hue")
        SetHue(event.value1);
    else if (action == "dragColor")
        PickAt({event.value1, event.value2}, event.pointerIndex);
    else if (action == "addColor")
    {
        ShowColorMenu(false, false);
        m_transferFunction->AddColorPoint(Linear(m_pickedColor));
        AddColorAnchor(m_pickedColor, 1.0f);
        RefreshCurve(true);
    }
    else if (action == "editColor")
    {
        ShowColorMenu(false, false);
        m_transferFunction->SetColorPointColor(m_editIndex, Linear(m_pickedColor));
        if (GUIElement* anchor = Find(std::to_string(m_editIndex)))
            SetColor(anchor->FindChild("SliderButtonBackground"), glm::vec4(m_pickedColor, 1.0f));
        RefreshCurve(true);
    }
    else if (action == "removeColor")
    {
        ShowColorMenu(false, false);
        m_transferFunction->RemoveColorPoint(m_editIndex);
        RemoveColorAnchor(m_editIndex);
        RefreshCurve(true);
    }
    else if (action == "colorSliderChange")
    {
        int index = 0;
        if (!ParseIndex(event.argument, index))
            return;
        SetDragFocus(event.inProgress);
        m_transferFunction->SetColorPointPosition(index, event.value1);
        RefreshCurve(true);
    }
    else if (action == "openPresetMenu")
        ShowPresetMenu(true);
    else if (action == "applyPreset")
    {
        ApplyPreset(event.argument, false);
        m_presetName = event.argument;
        RebuildColorAnchors();
        RefreshCurve(true);
        ShowPresetMenu(false);
        SetPresetOptions(true);
    }
    else if (action == "applyDefaultPreset")
    {
        ApplyPreset(m_presetName, true);
        RebuildColorAnchors();
        RefreshCurve(true);
    }
    else if (action == "clearPreset")
    {
        m_presetName.clear();
        m_transferFunction->SetPoints({}, {});
        RebuildColorAnchors();
        RefreshCurve(true);
        SetPresetOptions(false);
    }
    else if (action == "savePreset")
        SavePreset(m_presetName);
    else if (action == "previousPresetPage")
    {
        if (m_presetPage >= 1)
            ShowPresetPage(--m_presetPage);
    }
    else if (action == "nextPresetPage")
    {
        const int count = static_cast<int>(m_presets.isObject() ? m_presets.size() : 0);
        if (m_presetPage < (count - 1) / kPresetsPerPage)
            ShowPresetPage(++m_presetPage);
    }
}

void TransferFunctionMenuState::EditOpacityAt(const glm::vec2& pointer, bool held)
{
    GUIElement* histogram = Find("TransferFunctionHistogram");
    if (!histogram)
        return;
    const glm::vec2 c = histogram->GetCentre();
    const glm::vec2 s = histogram->GetHalfSize();
    if (s.x <= 0.0f || s.y <= 0.0f)
        return;
    const float x = std::clamp((pointer.x - c.x + s.x) / (2.0f * s.x), 0.0f, 1.0f);
    const float y = std::clamp((pointer.y - c.y + s.y) / (2.0f * s.y), 0.0f, 1.0f);

    const std::vector<TransferFunction::AlphaPoint> points = m_transferFunction->GetAlphaPoints();
    float nearest = 1000.0f;
    int index = -1;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const float distance = std::hypot(points[i].first - x, points[i].second - y);
        if (distance < nearest)
        {
            nearest = distance;
            index = static_cast<int>(i);
        }
    }

    if (nearest < kNearDistance)
    {
        if (!m_removeMode)
        {
            SetDragFocus(held);
            MoveAlphaPoint(index, x, y);
            RefreshCurve(!held);
        }
        else if (held)
            RefreshCurve(false);
        else
        {
            m_transferFunction->RemoveAlphaPoint(index);
            m_removeMode = false;
            SetVisible(Find("RemoveOpacityAnchorLabel"), false);
            RefreshCurve(true);
        }
    }
    else if (held)
    {
        if (m_wasHeld)
        {
            SetDragFocus(true);
            MoveAlphaPoint(index, x, y);
        }
        else if (!m_removeMode)
            m_transferFunction->AddAlphaPoint(y, x);
    }
    else if (!m_wasHeld && !m_removeMode)
    {
        // A click: the histogram reports no press, only the release, so a click
        // that did not drag adds its point here.
        m_transferFunction->AddAlphaPoint(y, x);
        RefreshCurve(true);
    }
    m_wasHeld = held;
}

void TransferFunctionMenuState::MoveAlphaPoint(int index, float x, float y)
{
    m_transferFunction->SetAlphaPointPosition(index, x);
    m_transferFunction->SetAlphaPointValue(index, y);
}

void TransferFunctionMenuState::RefreshCurve(bool share)
{
    UpdateWorldStateKeyFrame(*this);

    const Raster raster = m_transferFunction->GetRaster();
    const uint8_t* pixels = raster.GetData();
    const bool noColors = m_transferFunction->GetColorPoints().empty();
    const int rows = TransferFunction::kRows;
    for (int i = 0; i < rows; ++i)
    {
        // Row 0 of the raster holds the highest value; the table ascends.
        glm::vec4 entry(0.0f);
        if (pixels && raster.GetSize().y == rows)
        {
            const uint8_t* pixel = pixels + static_cast<size_t>(rows - 1 - i) * 4;
            entry = glm::vec4(pixel[0], pixel[1], pixel[2], pixel[3]) / 255.0f;
        }
        if (noColors)
            entry = glm::vec4(1.0f, 1.0f, 1.0f, entry.a);
        m_colorTable[static_cast<size_t>(i)] = entry;
    }
    m_colorTable[kColorTableSize - 1] = m_colorTable[kColorTableSize - 2];

    std::vector<glm::vec2> anchors;
    const std::vector<TransferFunction::AlphaPoint> alphas = m_transferFunction->GetAlphaPoints();
    for (const TransferFunction::AlphaPoint& point : alphas)
        anchors.emplace_back(point.first, point.second);

    GUIElement* histogram = Find("TransferFunctionHistogram");
    SetUniformArray(histogram, "u_colors[0]", m_colorTable.data(), m_colorTable.size());
    SetUniformInt(histogram, "u_numOpacityAnchors", static_cast<int>(anchors.size()));
    if (const TQ::MaterialInstancePtr& instance = histogram ? histogram->GetProxy().GetMaterialInstance() : nullptr)
        if (TQ::Shader* shader = instance->GetShader())
            if (const TQ::Shader::UniformInfo count = shader->GetUniform("u_numOpacityAnchors"); count.location != -1)
            {
                shader->Use();
                glUniform1i(count.location, static_cast<GLint>(anchors.size()));
            }
    if (!anchors.empty())
    {
        SetUniformArray(histogram, "u_opacityAnchors[0]", anchors.data(), anchors.size());
        SetUniformArray(histogram, "u_opacityAnchors", anchors.data(), anchors.size());
    }
    SetUniformArray(Find("ColorSlider"), "u_colors[0]", m_colorTable.data(), m_colorTable.size());

    IMenuHost& host = GetHost();
    const int narration = host.GetNarrationPlayerState();
    const bool recording = narration == kNarrationRecording;
    const bool shared = share && host.GetClientState() == kClientConnected && narration != kNarrationPlaying &&
                        narration != kNarrationPaused;
    if (recording || shared)
    {
        host.UpdateTransferFunctionColors(m_transferFunction->GetColorPoints());
        host.UpdateTransferFunctionOpacity(alphas);
    }
}

void TransferFunctionMenuState::SetAnchorButtonsActive(bool active)
{
    for (int i = 0; i < m_anchorCount; ++i)
        if (GUIElement* anchor = Find(std::to_string(i)))
            if (GUIElement* button = anchor->FindChild("SliderButton"))
                button->SetActive(active);
}

void TransferFunctionMenuState::ShowColorMenu(bool show, bool edit)
{
    SetVisible(Find("TransferFunctionColorMenu"), show);
    SetChildrenActive(Find("ColorMenuBackground"), show);
    SetChildrenActive(Find("EditSliderButtons"), show);
    GUIElement* main = Find("TransferFunctionMenu");
    SetVisible(main, !show);
    SetChildrenActive(main, !show);
    SetAnchorButtonsActive(!show);
    if (!show)
        return;

    m_pickedColor = glm::vec3(1.0f, 0.0f, 0.0f);
    GUIElement* picker = Find("ColorPicker");
    if (picker)
        if (const TQ::MaterialInstancePtr& material = picker->GetProxy().GetMaterialInstance())
            material->SetVec3("u_color", m_pickedColor);
    if (auto* cursor = dynamic_cast<GUIDraggable*>(Find("ColorPickerCursor")))
    {
        if (picker)
            cursor->SetPosition(picker->GetCentre() + picker->GetHalfSize() - glm::vec2(kPickerInset));
        cursor->SetActive(false);
    }
    if (auto* hue = dynamic_cast<GUISlider*>(Find("HueSlider")))
        hue->SetValue(0.0f);
    SetColor(Find("ColorPreview"), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));

    SetVisible(Find("EditColorPreview"), edit);
    SetVisible(Find("EditColorLabels"), edit);
    SetVisible(Find("EditSliderButtons"), edit);
    SetChildrenActive(Find("EditSliderButtons"), edit);
    if (GUIElement* add = Find("AddButton"))
    {
        add->SetVisible(!edit);
        add->SetActive(!edit);
    }
    if (edit)
        if (GUIElement* anchor = Find(std::to_string(m_editIndex)))
            if (GUIElement* background = anchor->FindChild("SliderButtonBackground"))
                SetColor(Find("EditColorPreview"), background->GetProxy().GetColor());
}

void TransferFunctionMenuState::SetHue(float degrees)
{
    const glm::vec3 hue = HueColor(degrees);
    if (GUIElement* picker = Find("ColorPicker"))
        if (const TQ::MaterialInstancePtr& material = picker->GetProxy().GetMaterialInstance())
            material->SetVec3("u_color", hue);
    if (auto* cursor = dynamic_cast<GUIDraggable*>(Find("ColorPickerCursor")))
        PickColorAt(cursor->GetPosition());
}

void TransferFunctionMenuState::PickAt(const glm::vec2& pointer, int hand)
{
    GUIElement* picker = Find("ColorPicker");
    if (!picker)
        return;
    const glm::vec2 low = picker->GetCentre() - picker->GetHalfSize() + glm::vec2(kPickerInset);
    const glm::vec2 high = picker->GetCentre() + picker->GetHalfSize() - glm::vec2(kPickerInset);
    const glm::vec2 point = glm::clamp(pointer, low, glm::max(low, high));
    GetHost().HideVirtualDisplayCursor(hand);
    if (auto* cursor = dynamic_cast<GUIDraggable*>(Find("ColorPickerCursor")))
        cursor->SetPosition(point);
    PickColorAt(point);
}

void TransferFunctionMenuState::PickColorAt(const glm::vec2& point)
{
    const glm::vec2 h = m_document->GetHalfSize();
    IMenuHost& host = GetHost();
    const glm::ivec2 size = host.GetVirtualDisplaySurfaceSize(0);
    FBO* target = host.GetVirtualDisplayFrameBuffer(0);
    if (!target || size.x <= 0 || size.y <= 0 || h.x <= 0.0f || h.y <= 0.0f)
        return;
    const float u = (point.x + h.x) / (2.0f * h.x);
    const float v = (point.y + h.y) / (2.0f * h.y);
    // Inside the surface even for a point on its far edge.
    const int x = std::clamp(static_cast<int>(static_cast<float>(size.x) * u), 0, size.x - 1);
    const int y = std::clamp(static_cast<int>(static_cast<float>(size.y) * v), 0, size.y - 1);
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    target->Bind();
    glReadPixels(x, y, 1, 1, GL_RGB, GL_FLOAT, rgb);
    target->Unbind();
    m_pickedColor = glm::vec3(rgb[0], rgb[1], rgb[2]);
    SetColor(Find("ColorPreview"), glm::vec4(m_pickedColor, 1.0f));
}

void TransferFunctionMenuState::RebuildColorAnchors()
{
    GUIElement* slider = Find("ColorSlider");
    auto* multi = dynamic_cast<GUIMultiSlider*>(slider);
    for (int i = m_anchorCount - 1; i >= 0; --i)
    {
        Retire(Find(std::to_string(i)));
        if (multi)
            multi->RemoveKnob(i);
        --m_anchorCount;
    }
    m_anchorCount = 0;
    for (const TransferFunction::ColorPoint& point : m_transferFunction->GetColorPoints())
        AddColorAnchor(point.second, point.first);
}

void TransferFunctionMenuState::AddColorAnchor(const glm::vec3& color, float position)
{
    auto* slider = dynamic_cast<GUIMultiSlider*>(Find("ColorSlider"));
    GUIElement* source = m_anchorTemplate ? m_anchorTemplate->FindChild("SliderAnchor") : nullptr;
    if (!slider || !source)
        return;
    GUIElement* anchor = source->CloneTree();
    const std::string name = std::to_string(m_anchorCount);
    anchor->SetName(name);
    delete anchor->RemoveChildByName("SliderValue");
    if (auto* button = dynamic_cast<GUIWidget*>(anchor->FindChild("SliderButton")))
    {
        button->SetAction("openEditColorMenu");
        button->SetArgument(name);
    }
    SetColor(anchor->FindChild("SliderButtonBackground"), glm::vec4(color, 1.0f));
    slider->AddKnob(anchor, position);
    if (TQ::EventManager* events = GetEventManager())
        anchor->RegisterEvents(events, MenuStateMachine::kMenuStateChannel);
    ++m_anchorCount;
}

void TransferFunctionMenuState::RemoveColorAnchor(int index)
{
    if (index < 0 || index >= m_anchorCount)
        return;
    Retire(Find(std::to_string(index)));
    if (auto* slider = dynamic_cast<GUIMultiSlider*>(Find("ColorSlider")))
        slider->RemoveKnob(index);
    for (int i = index + 1; i < m_anchorCount; ++i)
    {
        GUIElement* anchor = Find(std::to_string(i));
        if (!anchor)
            continue;
        const std::string name = std::to_string(i - 1);
        anchor->SetName(name);
        if (auto* button = dynamic_cast<GUIWidget*>(anchor->FindChild("SliderButton")))
            button->SetArgument(name);
    }
    --m_anchorCount;
}

void TransferFunctionMenuState::ShowPresetMenu(bool show)
{
    GUIElement* window = Find("PresetWindow");
    if (window && show)
        window->SetActive(true);
    SetChildrenActive(window, show);
    SetVisible(Find("TransferFunctionPresetMenu"), show);
    GUIElement* main = Find("TransferFunctionMenu");
    SetVisible(main, !show);
    SetChildrenActive(main, !show);
    SetAnchorButtonsActive(!show);
    if (!show)
        SetChildrenVisible(Find("PresetOptions"), !m_presetName.empty());
}

void TransferFunctionMenuState::SetPresetOptions(bool shown)
{
    GUIElement* options = Find("PresetOptions");
    SetChildrenVisible(options, shown);
    SetChildrenActive(options, shown);
}

void TransferFunctionMenuState::ShowPresetPage(int page)
{
    GUIElement* window = Find("PresetWindow");
    if (!window)
        return;
    std::vector<GUIElement*> old;
    window->ForEachChild([&old](GUIElement* child) { old.push_back(child); });
    for (GUIElement* child : old)
        Retire(child);
    const std::vector<std::string> names = m_presets.isObject() ? m_presets.getMemberNames() : std::vector<std::string>();
    const size_t first = static_cast<size_t>(std::max(page, 0)) * kPresetsPerPage;
    const size_t last = std::min(names.size(), first + kPresetsPerPage);
    for (size_t i = first; i < last; ++i)
        AddPresetButton(names[i], kPresetButtonPitch * static_cast<float>(i - first));
    if (TQ::EventManager* events = GetEventManager())
        window->RegisterEvents(events, MenuStateMachine::kMenuStateChannel);
}

void TransferFunctionMenuState::AddPresetButton(const std::string& name, float top)
{
    GUIElement* window = Find("PresetWindow");
    GUIElement* source = m_presetButtonTemplate ? m_presetButtonTemplate->FindChild("Button") : nullptr;
    if (!window || !source)
        return;
    GUIElement* button = source->CloneTree();
    button->SetName(name);
    if (auto* widget = dynamic_cast<GUIWidget*>(button))
    {
        widget->SetAction("applyPreset");
        widget->SetArgument(name);
    }
    if (auto* label = dynamic_cast<GUILabel*>(button->FindChild("ButtonLabel")))
        label->SetText(name, true);
    button->SetLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Abs, top);
    window->AddChild(button);
}

void TransferFunctionMenuState::SetDragFocus(bool on)
{
    m_dragFocus = on;
    const glm::vec4 clear(0.0f);
    GUIElement* background = Find("Background");
    SetChildrenVisibleExcept(background, "body", !on);
    SetColor(background, on ? clear : GUILoader::GetInstance().GetColorVariable("Background"));
    GUIElement* body = Find("body");
    SetChildrenVisibleExcept(body, "TransferFunctionMenu", !on);
    SetColor(body, clear);
    SetVisible(Find("TransferFunctionColorMenu"), false);
    SetVisible(Find("TransferFunctionPresetMenu"), false);
    SetChildrenVisible(Find("PresetOptions"), !m_presetName.empty());
    GUIElement* main = Find("TransferFunctionMenu");
    SetChildrenVisibleExcept(main, "TransferFunctionHistogram", !on);
    SetColor(main, clear);
    GUIElement* histogram = Find("TransferFunctionHistogram");
    SetVisible(Find("ColorSlider"), histogram && histogram->IsVisible());
    SetVisible(Find("RemoveOpacityAnchorLabel"), m_removeMode);
    IMenuHost& host = GetHost();
    for (int view : {kNavigationBarView, kRightToolMenuView})
    {
        if (on)
            host.HideVirtualDisplayView(view);
        else
            host.ShowVirtualDisplayView(view);
    }
}

void TransferFunctionMenuState::ApplyPreset(const std::string& name, bool fromDefaults)
{
    Json::Value document;
    if (fromDefaults)
    {
        if (!TransferFunctionPresets::ReadDefaults(document))
        {
            LogMessage(LogWarning, "Missing file: %s", TransferFunctionPresets::kDefaultsFile);
            return;
        }
    }
    else
        document = m_presets;
    std::vector<TransferFunction::ColorPoint> colors;
    std::vector<TransferFunction::AlphaPoint> alphas;
    if (!TransferFunctionPresets::ReadPoints(document, name, colors, alphas))
    {
        // The user's transfer function stays as it is.
        LogMessage(LogWarning, "No transfer function preset named \"%s\"", name.c_str());
        return;
    }
    m_transferFunction->SetPoints(colors, alphas);
}

void TransferFunctionMenuState::SavePreset(const std::string& name)
{
    if (!m_presets.isObject())
        m_presets = Json::Value(Json::objectValue);
    m_presets[name] =
        TransferFunctionPresets::MakePreset(m_transferFunction->GetColorPoints(), m_transferFunction->GetAlphaPoints());
    if (!TransferFunctionPresets::Save(m_presets))
        LogMessage(LogError, "Could not save the transfer function presets");
}
