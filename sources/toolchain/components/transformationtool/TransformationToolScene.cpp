#include "toolchain/components/transformationtool/TransformationToolScene.h"

#include "core/Core.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"
#include "toolchain/components/transformationtool/TransformationTool.h"
#include "usergeometrysync/UserGeometrySync.h"

namespace
{
constexpr float kTipSphereSize = 0.0035f;
const glm::ivec3 kFirstPointColour(255, 0, 0);
const glm::ivec3 kSecondPointColour(0, 0, 255);
} // namespace

void TransformationToolScene::Draw(RenderQueue& queue, const TQ::Camera& camera)
{
    DefaultToolScene::Draw(queue, camera);

    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const Core* core = GetTool()->GetCore();
    const TransformationTool* logic = GetTool()->GetComponent<TransformationTool>();
    GeometryRenderer* renderer = core ? core->GetGeometryRenderer() : nullptr;
    if (!controller || !core || !core->GetCurrentProject() || !logic || !renderer ||
        logic->GetPointSetMode() == TransformationTool::NoPointSet)
        return;
    // A recorded video shows the data, not the hands' markers.
    const std::shared_ptr<Toolchain> toolchain = GetTool()->GetToolchain().lock();
    const IToolchainPlayback* playback = toolchain ? toolchain->GetServices().playback : nullptr;
    if (playback && playback->IsKeyFrameCapturing())
        return;

    renderer->AddOpaqueVertex(GetControllerTip(controller), kTipSphereSize,
                              TransformationTool::IsAwaitingSecondPoint() ? kSecondPointColour : kFirstPointColour);
    if (UserGeometrySync* sync = core->GetUserGeometrySync())
        sync->ShareSpheres(*renderer);
    renderer->CommitSpheres();
}
