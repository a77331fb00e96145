#include "toolchain/components/DefaultToolScene.h"

#include "core/Core.h"
#include "toolchain/Tool.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/camera/VRWorldTransform.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqscene/ModelLoader.h"
#include "tqframework/tqscene/SceneNode.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqvr/IVRDevice.h"
#include "vrselector/VRSelector.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace
{
const char* const kTrackPipNode = "track_pip_group1";
const char* const kBodyHighlightNode = "body_highlight";
const char* const kIndicatorNode = "indicator";

void SetUniform(const TQ::Shader& program, const char* name, float value)
{
    const TQ::Shader::UniformInfo info = program.GetUniform(name);
    if (info.location != -1)
        glUniform1f(info.location, value);
}

void SetUniform(const TQ::Shader& program, const char* name, const float (&value)[4])
{
    const TQ::Shader::UniformInfo info = program.GetUniform(name);
    if (info.location != -1)
        glUniform4fv(info.location, 1, value);
}

// The model file and cut-plane node of a controller family and hand.
struct FamilyModel
{
    const std::string* file;
    const char* cutPlane;
};

FamilyModel ModelOfFamily(const ControllerModel& model, int family, bool right)
{
    switch (family)
    {
    case TQ::VR::Vive:
        return {&model.viveModel, "Plane001"};
    case TQ::VR::WindowsMR:
        return {right ? &model.windowsModelRight : &model.windowsModelLeft, "Plane001"};
    case TQ::VR::Reverb:
        return {right ? &model.reverbModelRight : &model.reverbModelLeft, "cutplane_group1"};
    default:
        return {right ? &model.oculusModelRight : &model.oculusModelLeft, "Plane001"};
    }
}

// A bounds-checked read: an axis the controller does not report reads as zero.
glm::vec2 PartInput(const MovingPart& part, const TQ::VR::IController& controller)
{
    if (part.inputKind == MovingPart::AnalogueAxis)
    {
        const std::vector<glm::vec2>& axes = controller.GetAxes();
        if (part.axisIndex >= 0 && size_t(part.axisIndex) < axes.size())
            return axes[size_t(part.axisIndex)];
        return glm::vec2(0.0f);
    }
    if (part.inputKind == MovingPart::ButtonInput)
    {
        const std::vector<int32_t>& states = controller.GetButtonStates();
        const bool pressed = part.button >= 0 && size_t(part.button) < states.size() &&
                             (states[size_t(part.button)] & TQ::VR::IController::kPressed) != 0;
        return glm::vec2(pressed ? 1.0f : 0.0f, 0.0f);
    }
    return glm::vec2(0.0f);
}

glm::mat4 PartTransform(const MovingPart& part, const glm::vec2& input)
{
    if (part.transformKind == MovingPart::Rotate)
    {
        // A part without an axis has nothing to turn about; normalising a zero axis
        // would fill the node's matrix with NaN.
        if (glm::length(part.axis) == 0.0f)
            return part.restTransform;
        return glm::rotate(part.restTransform, input.x * part.scale, part.axis);
    }
    return glm::translate(part.restTransform, input.x * part.scale * part.axis) *
           glm::translate(glm::mat4(1.0f), input.y * part.scale * part.axisY);
}

std::string JoinNames(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "'" : ", '") + name + "'";
    return joined;
}
} // namespace

DefaultToolScene::DefaultToolScene(Tool* tool) : ToolComponent(tool)
{
}

DefaultToolScene::~DefaultToolScene() = default;

bool DefaultToolScene::ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr,
                                     TQ::VR::IController::Button button)
{
    if (button == TQ::VR::IController::Pad)
        SetDeviceState(std::move(controller), true);
    return false;
}

bool DefaultToolScene::ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr,
                                       TQ::VR::IController::Button button)
{
    if (button == TQ::VR::IController::Pad)
        SetDeviceState(std::move(controller), false);
    return false;
}

void DefaultToolScene::Init(const pugi::xml_node& element)
{
    const std::vector<std::string> unknownButtons = ControllerModelDescription::Read(element, m_controllerModel);
    if (!unknownButtons.empty())
        LogMessage(LogWarning, "Controller parts driven by unknown inputs stay still: %s",
                   JoinNames(unknownButtons).c_str());
    // Without a graphics driver there is nothing to draw the glow with.
    if (TQ::GLEntryPointsLoaded())
        m_highlightShader = ShaderCache::GetInstance().GetProgram("HighlightedSurface.fs", "HighlightedSurface.vs", "");
}

int DefaultToolScene::ControllerFamily() const
{
    const Core* core = GetTool()->GetCore();
    const VRSelector* selector = core ? core->GetVRSelector() : nullptr;
    const TQ::VR::IVRDevicePtr device = selector ? selector->GetVR() : nullptr;
    return device ? int(device->GetControllerHardwareType()) : int(TQ::VR::Other);
}

void DefaultToolScene::LoadControllerModel(bool right)
{
    ControllerModel& model = m_controllerModel;
    const FamilyModel chosen = ModelOfFamily(model, ControllerFamily(), right);

    ModelLoader loader;
    loader.SetMaterialFactory(m_materialFactory);
    // The loader logs a file it cannot read and gives an empty tree: the controller
    // is then drawn as nothing.
    model.root.reset(loader.Load(*chosen.file, true));
    if (!model.indicatorModel.empty())
    {
        SceneNode* indicator = loader.Load(model.indicatorModel, true);
        indicator->SetName(kIndicatorNode);
        model.root->AddChild(indicator);
    }
    // The proxies of the whole tree get their GPU buffers; without a graphics driver
    // the tree is only looked into, never drawn.
    if (TQ::GLEntryPointsLoaded())
        model.root->UploadMeshes(true);

    std::vector<std::string> missing;
    for (MovingPart& part : model.parts)
    {
        part.node = model.root->FindChild(part.nodeName);
        if (part.node)
            part.restTransform = part.node->GetLocalMatrices().front();
        else
            missing.push_back(part.nodeName);
    }
    for (const std::string& name : model.nodesToHide)
    {
        if (SceneNode* node = model.root->FindChild(name))
            node->SetVisible(false);
        else
            missing.push_back(name);
    }

    model.indicator = model.root->FindChild(kIndicatorNode);
    model.trackPip = model.root->FindChild(kTrackPipNode);
    model.bodyHighlight = model.root->FindChild(kBodyHighlightNode);
    // Queued for the glow and the contact marker only, never with the body.
    if (model.trackPip)
        model.trackPip->SetVisible(false);
    if (model.bodyHighlight)
        model.bodyHighlight->SetVisible(false);
    model.deviceState = false;

    if (SceneNode* cutPlane = model.root->FindChild(chosen.cutPlane))
        cutPlane->SetVisible(false);
    else
        missing.emplace_back(chosen.cutPlane);

    // A file that did not load has been reported by the loader already.
    if (!missing.empty() && model.root->GetChildCount() > 0)
        LogMessage(LogWarning, "Controller model '%s' lacks the nodes %s; they are left out.", chosen.file->c_str(),
                   JoinNames(missing).c_str());
}

void DefaultToolScene::Draw(RenderQueue& queue, const TQ::Camera& camera)
{
    const TQ::VR::IControllerPtr controller = GetTool()->GetController();
    DrawController(m_controllerModel, controller, queue);
    DrawHighlightedSurface(camera);
    queue.Flush(camera);
}

void DefaultToolScene::DrawController(ControllerModel& model, TQ::VR::IControllerPtr controller, RenderQueue& queue)
{
    if (model.indicator)
        model.indicator->SetVisible(m_indicatorVisible);
    DrawAttachedModel(model, queue, std::move(controller));
    m_drawHighlight = model.highlighted;
    if (model.highlighted)
        m_highlightQueue.Add(model.bodyHighlight);
}

void DefaultToolScene::DrawAttachedModel(ControllerModel& model, RenderQueue& queue,
                                         TQ::VR::IControllerPtr controller)
{
    if (!controller || !model.root)
        return;
    const Core* core = GetTool()->GetCore();
    // A Core without graphics has no world transform: the room is the world then.
    const TQ::VRWorldTransform* world = core ? core->GetVRWorldTransform() : nullptr;
    const glm::vec3 position = world ? world->TransformPoint(controller->GetPosition()) : controller->GetPosition();
    const glm::mat4 rotation =
        world ? world->TransformMatrix(controller->GetOrientation()) : controller->GetOrientation();
    model.root->SetLocalMatrix(glm::translate(glm::mat4(1.0f), position) * rotation);
    model.root->SetDirty();

    for (const MovingPart& part : model.parts)
    {
        if (!part.node)
            continue;
        part.node->SetLocalMatrix(PartTransform(part, PartInput(part, *controller)));
        part.node->SetDirty();
    }
    if (model.trackPip)
        model.trackPip->SetVisible(model.deviceState);
    queue.Add(model.root.get());
}

void DefaultToolScene::SetDeviceState(TQ::VR::IControllerPtr, bool touched)
{
    m_controllerModel.deviceState = touched;
}

void DefaultToolScene::DrawHighlightedSurface(const TQ::Camera& camera)
{
    if (!m_drawHighlight)
        return;
    if (!m_highlightShader)
    {
        m_highlightQueue.Clear();
        return;
    }
    GLint depthFunction = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);

    if (TQ::Shader::s_currentProgram != m_highlightShader->GetProgramID())
        m_highlightShader->Use();
    SetUniform(*m_highlightShader, "u_instanced", 1.0f);
    SetUniform(*m_highlightShader, "u_highlightColor", kHighlightColor);
    // The surface first, then the rim around it.
    SetUniform(*m_highlightShader, "u_mode", 1.0f);
    m_highlightQueue.FlushWith(camera, m_highlightShader, false);
    SetUniform(*m_highlightShader, "u_mode", 0.0f);
    m_highlightQueue.FlushWith(camera, m_highlightShader, true);

    if (culling)
        glEnable(GL_CULL_FACE);
    glDepthFunc(GLenum(depthFunction));
}
