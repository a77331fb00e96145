#include "toolchain/components/coordinatetool/CoordinateReaderScene.h"

#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projects/voxelproject/Crosshair.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "tqframework/tqscene/SceneNode.h"

#include <array>
#include <cstdio>

namespace
{
constexpr float kTipMarkSize = 0.0025f;
const glm::ivec4 kTipMarkColor(255, 0, 0, 255);
const glm::vec2 kFrameLinePosition(10.0f, 20.0f);
const glm::vec2 kCoordinateLinePosition(10.0f, 40.0f);
const char* const kFontStyle = "Small";
} // namespace

CoordinateReaderScene::CoordinateReaderScene(Tool* tool) : DefaultToolScene(tool)
{
}

CoordinateReaderScene::~CoordinateReaderScene() = default;

bool CoordinateReaderScene::ButtonReleased(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr,
                                           TQ::VR::IController::Button button)
{
    switch (button)
    {
    case TQ::VR::IController::Pad:
        m_frame = m_frame == kWorldFrame ? kObjectFrame : kWorldFrame;
        return true;
    case TQ::VR::IController::Trigger:
    {
        const Core* core = GetTool()->GetCore();
        VoxelProject* project = BaseProject::ToVoxelProject(core ? core->GetProject() : nullptr);
        // A project gets its crosshair when it is initialised.
        if (const std::shared_ptr<Crosshair> crosshair = project ? project->GetCrosshair() : nullptr)
            crosshair->SetPosition(GetControllerTipInProject(GetTool()->GetController()));
        return false;
    }
    default:
        return false;
    }
}

void CoordinateReaderScene::Init(const pugi::xml_node& element)
{
    DefaultToolScene::Init(element);
    m_screen.Init();
    m_frame = kWorldFrame;
    m_unit = kWorldUnit;
}

void CoordinateReaderScene::LoadControllerModel(bool right)
{
    DefaultToolScene::LoadControllerModel(right);
    m_screen.AttachTo(GetControllerModel());
}

glm::vec3 CoordinateReaderScene::ReadCoordinates(const TQ::VR::IControllerPtr& controller)
{
    if (m_frame == kWorldFrame)
    {
        m_unit = kWorldUnit;
        return GetControllerTip(controller);
    }
    m_unit = m_projectUnit;
    return GetControllerTipInProject(controller);
}

void CoordinateReaderScene::Update(float)
{
    const Core* core = GetTool()->GetCore();
    const VoxelProject* project = core ? core->GetCurrentProject() : nullptr;
    // Without a project the screen keeps what it showed last.
    if (!project)
        return;
    m_projectUnit = project->GetProjectUnit();
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    m_coordinates = ReadCoordinates(controller);
    RenderScreen();
    if (controller)
        MarkTip(controller);
}

std::string CoordinateReaderScene::FrameLine(const std::string& frame, const std::string& unit)
{
    return "CoordSys: <c#a0a010ff>" + frame + " / " + unit + "</c>";
}

std::string CoordinateReaderScene::CoordinateLine(const glm::vec3& coordinates)
{
    // Room for three of the longest numbers "%.2f" writes of a float, and the markup.
    std::array<char, 256> line{};
    std::snprintf(line.data(), line.size(),
                  "<c#a0a010ff>%.2f</c><n><c#a0a010ff>%.2f</c><n><c#a0a010ff>%.2f</c>", double(coordinates.x),
                  double(coordinates.y), double(coordinates.z));
    return line.data();
}

void CoordinateReaderScene::RenderScreen()
{
    m_screen.Render({{.text = FrameLine(m_frame, m_unit), .position = kFrameLinePosition, .style = kFontStyle},
                     {.text = CoordinateLine(m_coordinates),
                      .position = kCoordinateLinePosition,
                      .style = kFontStyle,
                      .fromNative = true}});
}

void CoordinateReaderScene::MarkTip(const TQ::VR::IControllerPtr& controller)
{
    const Core* core = GetTool()->GetCore();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    if (!renderer)
        return;
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    const ToolchainServices services = toolchain ? toolchain->GetServices() : ToolchainServices();
    if (services.playback && services.playback->IsKeyFrameCapturing())
        return;
    renderer->AddVertex(GetControllerTip(controller), kTipMarkSize, kTipMarkColor);
    if (services.geometrySharing)
        services.geometrySharing->SharePoints(*renderer);
    renderer->CommitPoints();
}

void CoordinateReaderScene::Draw(RenderQueue& queue, const TQ::Camera& camera)
{
    const TQ::VR::IControllerPtr controller = GetTool()->GetController();
    DrawController(GetModel(), controller, queue);
    DrawHighlightedSurface(camera);
    if (controller)
        MarkTip(controller);
    queue.Flush(camera);
    // An unplaced model has no screen to show.
    if (controller)
        m_screen.Draw(camera);
}
