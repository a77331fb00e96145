#include "toolchain/components/cutplane/CutPlaneToolScene.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/octree/OctreeDriver.h"
#include "projects/ITransformation.h"
#include "projects/voxelproject/DataSliceRenderer.h"
#include "projects/voxelproject/VoxelProject.h"
#include "toolchain/Tool.h"
#include "toolchain/components/cutplane/CutPlane.h"
#include "tqframework/GLHelpers.h"

#include <epoxy/gl.h>
#include <glm/matrix.hpp>

namespace
{
bool SlabClippingOn(const TQ::VR::IControllerPtr& controller, bool fallbackHand)
{
    const bool right = controller ? controller->GetIsRightHand() : fallbackHand;
    return ConfigManager::GetBoolVariable(CutPlane::HandKey("useSlabClipping", right).c_str());
}
} // namespace

CutPlaneToolScene::CutPlaneToolScene(Tool* tool) : DefaultToolScene(tool) {}

void CutPlaneToolScene::SetUpDial()
{
    m_dial.m_slotCount[0] = kDialSlots;
    m_dial.m_inertia[0] = false;
    m_dial.m_velocity[0] = 0.0f;
    m_currentSlot = m_dial.m_currentSlot[0];
    m_previousSlot = m_currentSlot;
}

void CutPlaneToolScene::Init(const pugi::xml_node& element)
{
    DefaultToolScene::Init(element);
    SetUpDial();
    // Without a graphics driver there is no patch to render into.
    if (TQ::GLEntryPointsLoaded())
        m_patchReady = m_patch.Init(kPatchPixels, kPatchPixels, false, true, true, false) == 0;
}

bool CutPlaneToolScene::ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                      TQ::VR::IController::Button button)
{
    DefaultToolScene::ButtonTouched(controller, other, button);
    if (!SlabClippingOn(controller, GetTool()->GetHandFlag()))
        return false;
    if (button == TQ::VR::IController::Pad)
        m_dial.BeginTouch(controller);
    return true;
}

bool CutPlaneToolScene::ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                                        TQ::VR::IController::Button button)
{
    DefaultToolScene::ButtonUntouched(controller, other, button);
    if (button == TQ::VR::IController::Pad)
        m_dial.m_touching = false;
    return SlabClippingOn(controller, GetTool()->GetHandFlag());
}

void CutPlaneToolScene::Update(float seconds)
{
    DefaultToolScene::Update(seconds);
    m_dial.Update(GetTool()->GetController(), seconds);
    m_previousSlot = m_currentSlot;
    m_currentSlot = m_dial.m_currentSlot[0];
}

void CutPlaneToolScene::RenderDataPatch(VoxelProject& project, const glm::vec3& c, const glm::mat4& frame,
                                        float side)
{
    ITransformation* t = project.GetTransformation();
    const std::shared_ptr<DataSliceRenderer> slices = project.GetDataSliceRenderer();
    if (!t || !slices || !m_patchReady)
        return;
    const glm::mat4 g = t->GetCorrectedTransform();
    const auto world = [&](const glm::vec3& local) { return glm::vec3(g * glm::vec4(local, 1.0f)); };
    const auto along = [&](const glm::vec3& direction) { return side * glm::vec3(frame * glm::vec4(direction, 0.0f)); };

    slices->AddSlice(world(c + along({-0.5f, 0.0f, 0.5f})), 0.0f, glm::ivec4(0));
    slices->AddSlice(world(c + along({0.5f, 0.0f, 0.5f})), 0.0f, glm::ivec4(0));
    slices->AddSlice(world(c + along({-0.5f, 0.0f, -0.5f})), 0.0f, glm::ivec4(0));

    const glm::vec3 centre = world(c);
    const glm::mat4 square(glm::vec4(world(c + along({0.5f, 0.0f, 0.0f})) - centre, 0.0f),
                           glm::vec4(world(c + along({0.0f, 0.0f, -0.5f})) - centre, 0.0f),
                           glm::vec4(world(c + along({0.0f, 0.01f, 0.0f})) - centre, 0.0f), glm::vec4(centre, 1.0f));
    FBO* rendered = project.GetOctree().RenderSlice(glm::inverse(square), glm::mat4(1.0f), false);
    if (rendered)
    {
        GLint readBefore = 0, drawBefore = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBefore);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBefore);
        rendered->BindRead();
        m_patch.BindDraw();
        glBlitFramebuffer(0, 0, kPatchPixels, kPatchPixels, 0, 0, kPatchPixels, kPatchPixels, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readBefore));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawBefore));
    }
    slices->SetSource(m_patch.GetTexture());
    slices->CommitSlices();
}
