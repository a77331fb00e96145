#include "toolchain/components/measuringtool/MeasuringToolScene.h"

#include "core/Core.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"

#include <array>
#include <cstdio>

namespace
{
constexpr float kTextX = 10.0f;
const glm::ivec4 kWarningColour(255, 0, 0, 255);
const glm::ivec4 kModeColour(0, 255, 0, 255);
const glm::ivec4 kValueColour(255, 255, 255, 255);

std::string ValueLine(const char* name, float value)
{
    std::array<char, 96> line{};
    std::snprintf(line.data(), line.size(), "%s: <c#a0a010ff>%1.2f</c>", name, double(value));
    return line.data();
}
} // namespace

MeasuringToolScene::MeasuringToolScene(Tool* tool) : DefaultToolScene(tool) {}

MeasuringToolScene::~MeasuringToolScene() = default;

void MeasuringToolScene::Init(const pugi::xml_node& element)
{
    DefaultToolScene::Init(element);
    m_screen.Init();
}

void MeasuringToolScene::LoadControllerModel(bool right)
{
    DefaultToolScene::LoadControllerModel(right);
    m_screen.AttachTo(GetControllerModel());
}

void MeasuringToolScene::Update(float seconds)
{
    DefaultToolScene::Update(seconds);
    RenderScreen();
}

std::vector<MeasuringToolScene::ScreenLine> MeasuringToolScene::ScreenLines(bool hasProject) const
{
    if (!hasProject)
        return {{"Load Project", 30.0f, kWarningColour}};
    if (m_mode == kAngleMode)
        return {{"Angle Mode", 20.0f, kModeColour}, {ValueLine("Angle", m_angle), 45.0f, kValueColour}};
    return {{"Distance Mode", 20.0f, kModeColour},
            {ValueLine("Local", m_local), 45.0f, kValueColour},
            {ValueLine("Total", m_total), 65.0f, kValueColour}};
}

void MeasuringToolScene::RenderScreen()
{
    if (!m_screen.IsReady())
        return;
    const Core* core = GetTool()->GetCore();
    std::vector<ControllerScreen::Line> lines;
    for (const ScreenLine& line : ScreenLines(core && core->GetCurrentProject()))
        lines.push_back({.text = line.text, .position = glm::vec2(kTextX, line.y), .colour = line.colour});
    m_screen.Render(lines);
}

void MeasuringToolScene::Draw(RenderQueue& queue, const TQ::Camera& camera)
{
    DefaultToolScene::Draw(queue, camera);
    // An unplaced model has no screen to show.
    if (GetTool()->GetController())
        m_screen.Draw(camera);
}
