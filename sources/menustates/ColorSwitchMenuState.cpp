#include "menustates/ColorSwitchMenuState.h"

#include "configsettings/ConfigManager.h"
#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"
#include "menustates/MenuVolumeProject.h"
#include "menustates/WorldStateKeyFrame.h"
#include "tqframework/tqgui/GUIDraggable.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqmaterials/Material.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
constexpr const char* kColorBlindVariable = "useColorBlindMode";
constexpr float kCorridorMargin = 0.1f;

constexpr int kWhite = 7;
constexpr std::array<int32_t, ColorSwitchMenuState::kMaxChannels> kColorBlindPalette{6, 2, 4, 5};
constexpr std::array<int32_t, ColorSwitchMenuState::kMaxChannels> kUsualPalette{0, 3, 5, 6};

void SetColorBlindMode(bool on)
{
    ConfigManager::SetBoolVariable(kColorBlindVariable, on);
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
}

void SetVisible(GUIElement* element, bool visible)
{
    if (element)
        element->SetVisible(visible);
}
} // namespace

ColorSwitchMenuState::ColorSwitchMenuState(MenuStateMachine* machine) : MenuState(machine) {}

IMenuVolumeProject* ColorSwitchMenuState::Project() const
{
    return GetHost().GetMenuVolumeProject();
}

void ColorSwitchMenuState::Enter()
{
    IMenuVolumeProject* project = Project();
    if (!project)
        return;
    RegisterActionReceiver();
    m_document.reset(GUILoader::GetInstance().LoadDOC("ColorSwitchMenu.xml"));
    if (!m_document)
        return;
    m_channelCount = std::clamp(project->GetChannelCount(), 0, kMaxChannels);
    for (int i = 0; i < kMaxChannels; ++i)
    {
        const std::string n = std::to_string(i + 1);
        m_wires[i] = m_document->FindChild("wire" + n);
        m_channelLabels[i] = m_document->FindChild("Channel#" + n);
        m_labelBackgrounds[i] = m_document->FindChild("Channel#" + n + "Background");
        m_endPoints[i] = dynamic_cast<GUIDraggable*>(m_document->FindChild("Channel#" + n + "EndPoint"));
    }
    ShowChannelBlocks();
    m_colorsBlock = m_document->FindChild("ColorsBlock");
    m_channelBlock = m_document->FindChild("ChannelBlock");
    for (int i = 0; i < m_channelCount; ++i)
        m_colorIds[i] = project->GetColorIdForChannel(i);
    if (GUIElement* box = m_document->FindChild("colorblind_checkbox"))
        box->SetChecked(ConfigManager::GetBoolVariable(kColorBlindVariable));
}

void ColorSwitchMenuState::ShowChannelBlocks()
{
    for (int i = 0; i < kMaxChannels; ++i)
    {
        const bool shown = i < m_channelCount;
        SetVisible(m_wires[i], shown);
        SetVisible(m_channelLabels[i], shown);
        SetVisible(m_labelBackgrounds[i], shown);
        SetVisible(m_endPoints[i], shown);
    }
}

void ColorSwitchMenuState::Close()
{
    GetMachine().PopState();
}

void ColorSwitchMenuState::EventReceiver_OnEvent(const TQ::BasicEvents::GUIAction& event)
{
    const std::string& action = event.action;
    if (action == "colorSwitch_exit")
    {
        GetMachine().PopState();
        return;
    }
    IMenuVolumeProject* project = Project();
    if (!project)
        return;
    if (action == "color_blind")
        ToggleColorBlindMode();
    else if (action == "wrist_selection_action")
    {
        m_channelCount = std::clamp(project->GetChannelCount(), 0, kMaxChannels);
        ReadChannels();
        ShowChannelBlocks();
    }
    else if (action == "update_shader_settings")
        ReadChannels();
}

void ColorSwitchMenuState::ReadChannels()
{
    IMenuVolumeProject* project = Project();
    for (int i = 0; i < m_channelCount; ++i)
        m_colorIds[i] = std::clamp(project->GetColorIdForChannel(i), 0, kColorCount - 1);
}

void ColorSwitchMenuState::ToggleColorBlindMode()
{
    const bool on = !ConfigManager::GetBoolVariable(kColorBlindVariable);
    SetColorBlindMode(on);
    IMenuVolumeProject* project = Project();
    if (m_channelCount >= 2)
    {
        const auto& palette = on ? kColorBlindPalette : kUsualPalette;
        for (int i = 0; i < kMaxChannels; ++i)
        {
            m_colorIds[i] = palette[i];
            project->SetColorIdForChannel(i, palette[i]);
        }
    }
    else if (on)
    {
        // A single channel shows white; switching off again leaves it so.
        m_colorIds[0] = kWhite;
        project->SetColorIdForChannel(0, kWhite);
    }
    UpdateWorldStateKeyFrame(*this);
}

void ColorSwitchMenuState::Update(float)
{
    // Opened without a project: there is nothing to move.
    if (!m_colorsBlock || !m_channelBlock || !m_wires[0])
        return;
    const glm::vec2 c = m_wires[0]->GetCentre();
    const glm::vec2 h = m_wires[0]->GetHalfSize();
    const glm::vec2 k = m_colorsBlock->GetCentre();
    const glm::vec2 s = m_colorsBlock->GetHalfSize();
    const glm::vec2 b = m_channelBlock->GetCentre();
    const glm::vec2 t = m_channelBlock->GetHalfSize();
    const float pitch = 0.05f * (2.0f * s.y);
    const float top = b.y + s.y;
    const float wireBottom = c.y - h.y;
    const bool flatWire = h.x == 0.0f || h.y == 0.0f;

    for (int i = 0; i < m_channelCount; ++i)
    {
        if (m_channelLabels[i] && !flatWire)
            m_wireStarts[i] = 1.0f - (m_channelLabels[i]->GetCentre().y - wireBottom) / h.y * 0.5f;
        GUIDraggable* endPoint = m_endPoints[i];
        if (!endPoint)
            continue;
        const glm::vec2 q = endPoint->GetPosition();
        // The corridor reaches over the colour rows, onto which a user drops the end.
        const bool outside = q.x > k.x + s.x + kCorridorMargin || q.x < b.x + t.x + kCorridorMargin ||
                             q.y > k.y + s.y + kCorridorMargin || q.y < k.y - s.y - kCorridorMargin;
        if (outside)
        {
            endPoint->StopDragging();
            m_wasDragging[i] = false;
        }
        if (endPoint->IsDragging())
            m_wasDragging[i] = true;
        else
        {
            if (m_wasDragging[i])
                DropEndPoint(i, q, top, pitch);
            const float x = k.x - s.x - endPoint->GetHalfSize().x;
            const float y = top - pitch / 2.0f - 2.0f * pitch * static_cast<float>(m_colorIds[i]);
            endPoint->SetPosition({x, y});
        }
    }

    if (flatWire)
        return;
    for (int i = 0; i < m_channelCount; ++i)
    {
        if (!m_endPoints[i] || !m_wires[i])
            continue;
        const glm::vec2 q = m_endPoints[i]->GetPosition();
        m_wireEnds[i] = {(q.x - (c.x - h.x)) / h.x * 0.5f, 1.0f - (q.y - wireBottom) / h.y * 0.5f};
        if (const TQ::MaterialInstancePtr& material = m_wires[i]->GetProxy().GetMaterialInstance())
            material->SetVec3("u_splineParam", {m_wireStarts[i], m_wireEnds[i].y, m_wireEnds[i].x});
    }
}

void ColorSwitchMenuState::DropEndPoint(int channel, const glm::vec2& position, float top, float pitch)
{
    const float row = std::round(((top - pitch / 2.0f) - position.y) / pitch * 0.5f);
    const int colorId = static_cast<int>(std::clamp(row, 0.0f, static_cast<float>(kColorCount - 1)));
    m_colorIds[channel] = colorId;
    if (IMenuVolumeProject* project = Project())
        project->SetColorIdForChannel(channel, colorId);
    m_wasDragging[channel] = false;
    SetColorBlindMode(false);
    if (GUIElement* box = m_document ? m_document->FindChild("colorblind_checkbox") : nullptr)
        box->SetChecked(false);
    UpdateWorldStateKeyFrame(*this);
}
