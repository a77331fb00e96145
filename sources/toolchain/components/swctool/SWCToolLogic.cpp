#include "toolchain/components/swctool/SWCToolLogic.h"

#include "configsettings/ConfigManager.h"
#include "foundation/pointtracemanager/IndexedColor.h"
#include "foundation/swcmanager/HocTypeNames.h"
#include "foundation/swcmanager/SWCManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "geometryrenderer/IGeometrySharer.h"
#include "projects/ITransformation.h"
#include "toolchain/RadialMenuTexts.h"
#include "toolchain/Tool.h"
#include "toolchain/components/DefaultToolScene.h"
#include "toolchain/components/DrawAxisCross.h"
#include "toolchain/components/radialmenu/RadialMenuComponent.h"
#include "toolchain/components/swctool/CoreSWCToolHost.h"
#include "toolchain/components/swctool/SWCRadiusDial.h"
#include "toolchain/components/swctool/SWCToolMenuHandler.h"
#include "toolchain/components/swctool/SnapAnalysis.h"
#include "tqframework/GLHelpers.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace
{
using TQ::VR::IController;

constexpr int kPressedBit = 2;
constexpr float kInverseSqrt3 = 0.57735026f;
constexpr float kLineSize = 0.001f;
constexpr float kMinimumNodeSphere = 0.002f;
constexpr float kSwcCrossHalfLength = 0.01f;
constexpr float kSwcCrossWidth = 0.001f;
constexpr float kTypeSphereSize = 0.01f;
constexpr float kShollSphereSize = 0.0025f;
const glm::ivec4 kNodeColour(9, 255, 0, 200);
const glm::ivec4 kTouchedCursorColour(100, 0, 0, 200);
const glm::ivec4 kSwcCursorColour(0, 0, 255, 200);
const glm::ivec4 kDeleteColour(255, 0, 0, 127);
const glm::ivec4 kShollColour(50, 50, 120, 127);
const glm::ivec4 kLinkingColour(0, 0, 255, 127);
const glm::ivec4 kLinkTracingColour(0, 255, 0, 127);
const glm::ivec4 kSnapColour(255, 0, 0, 200);
constexpr int kPathMessageMs = 200;
constexpr float kPathMessageScale = 0.0001f;

bool IsFinitePoint(const glm::vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsButtonDown(const TQ::VR::IControllerPtr& controller, IController::Button button)
{
    if (!controller)
        return false;
    const std::vector<int32_t>& states = controller->GetButtonStates();
    return size_t(button) < states.size() && (states[size_t(button)] & kPressedBit) != 0;
}

bool InLinkingMode(int32_t mode)
{
    return mode == SWCToolLogic::Linking || mode == SWCToolLogic::LinkTracing;
}
} // namespace

const std::array<const char*, SWCToolLogic::IconCount> SWCToolLogic::kIconFiles = {
    "show.pvr", "hide.pvr",   "checkMark.pvr",       "next_icon.pvr",        "x.pvr",
    "spin.pvr", "blank.pvr", "Decorator_Arrow.pvr", "Decorator_ArrowX.pvr",
};

SWCToolLogic::SWCToolLogic(Tool* tool)
    : ToolComponent(tool), m_nodeType(FirstNodeType(ConfigManager::GetStringVariable("swcTypes"))),
      m_host(std::make_shared<CoreSWCToolHost>(tool))
{
}

// The icons are shared handles: releasing them is dropping them.
SWCToolLogic::~SWCToolLogic()
{
    WaitForBackgroundWork();
}

int32_t SWCToolLogic::FirstNodeType(const std::string& types)
{
    const std::vector<std::pair<int32_t, std::string>> parsed = HocTypeNames::Parse(types);
    return parsed.empty() ? 0 : parsed.front().first;
}

void SWCToolLogic::SetHost(std::shared_ptr<ISWCToolHost> host)
{
    m_host = host ? std::move(host) : std::make_shared<CoreSWCToolHost>(GetTool());
}

ISWCToolHost& SWCToolLogic::GetHost()
{
    return *m_host;
}

void SWCToolLogic::Init(const pugi::xml_node& /*element*/)
{
    // Textures need a graphics driver.
    if (TQ::GLEntryPointsLoaded())
    {
        TextureManager& textures = TextureManager::GetInstance();
        for (size_t i = 0; i < m_icons.size(); ++i)
            m_icons[i] = textures.GetTexture(kIconFiles[i], true);
    }
    m_previousMode = AddNode;
    SetMode(AddNode);
}

bool SWCToolLogic::IsRightHand() const
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    return controller ? controller->GetIsRightHand() : GetTool()->GetHandFlag();
}

std::string SWCToolLogic::HandKey(const char* base) const
{
    return std::string(base) + (IsRightHand() ? "R" : "L");
}

int SWCToolLogic::SnappingChannel() const
{
    return ConfigManager::GetIntVariable(IsRightHand() ? "assistedTracingCh.R" : "assistedTracingCh.L");
}

ISWCRadiusDial* SWCToolLogic::Dial() const
{
    return dynamic_cast<ISWCRadiusDial*>(GetScene());
}

float SWCToolLogic::SkeletonScale(const SWCManager& store)
{
    return glm::length(glm::vec3(store.GetTransform() * glm::vec4(kInverseSqrt3, kInverseSqrt3, kInverseSqrt3, 0.0f)));
}

void SWCToolLogic::Vibrate() const
{
    if (const TQ::VR::IControllerPtr& controller = GetTool()->GetController())
        controller->SetVibration(1.0f, 0);
}

bool SWCToolLogic::ButtonTouched(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, IController::Button button)
{
    if (button == IController::Pad)
        m_touchpadTouched = true;
    return false;
}

bool SWCToolLogic::ButtonUntouched(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, IController::Button button)
{
    if (button == IController::Pad)
        m_touchpadTouched = false;
    return false;
}

bool SWCToolLogic::ButtonPressed(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, IController::Button button)
{
    if (button != IController::Trigger)
        return false;
    SWCManager* store = m_host->GetSkeletons();
    const ITransformation* transformation = m_host->GetTransformation();
    if (!store || !transformation)
        return true;
    m_triggerHeld = true;
    m_triggerHeldTime = 0.0f;
    TriggerPressed(*store, *transformation);
    // The queued components after this one still see the press.
    return false;
}

void SWCToolLogic::TriggerPressed(SWCManager& store, const ITransformation& transformation)
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const glm::vec3 tip = transformation.TransformPointToLocal(GetControllerTip(controller));
    const glm::vec3 position = SnappingChannel() != 0 ? m_snappedPosition : tip;
    const float storedRadius = m_radius / (transformation.GetScale() * SkeletonScale(store));
    // A failed snap leaves the radius not finite, and a pose that is not finite gives
    // no place: no node then.
    const bool canPlace = std::isfinite(m_radius) && std::isfinite(storedRadius) && IsFinitePoint(position);
    // The node under the cursor in the last frame, unless it has gone since.
    const bool hovered = m_hoveredNode != -1 && store.HasVertex(m_hoveredNode, !InLinkingMode(m_mode));

    switch (m_mode)
    {
    case AddNode:
        if (!canPlace)
            return;
        {
            glm::vec3 at = position;
            m_currentNode = store.InsertPoint(at, storedRadius, m_nodeType);
        }
        SetMode(Tracing);
        return;
    case NodeHovered:
        if (!hovered)
            return;
        m_currentNode = m_hoveredNode;
        SetMode(Tracing);
        SetDialFromNode(store, transformation, m_currentNode);
        return;
    case Tracing:
        if (hovered)
        {
            if (m_currentNode != m_hoveredNode && store.HasVertex(m_currentNode))
                store.InsertEdge(m_hoveredNode, m_currentNode);
            m_currentNode = m_hoveredNode;
            SetDialFromNode(store, transformation, m_currentNode);
            return;
        }
        if (!canPlace)
            return;
        {
            glm::vec3 at = position;
            const int64_t node = store.InsertPoint(at, storedRadius, m_nodeType);
            // The segment's previous node may have been deleted under the hand.
            if (store.HasVertex(m_currentNode))
                store.InsertEdge(node, m_currentNode);
            m_currentNode = node;
        }
        return;
    case MoveNode:
        SetMode(NodeHovered);
        return;
    case SWCsHidden:
        store.SetShowSWC(true);
        m_currentNode = -1;
        SetMode(m_linkingMode ? Linking : AddNode);
        return;
    case Sholl:
        if (hovered)
            store.SetShollOrigin(m_hoveredNode);
        return;
    case Linking:
        if (!hovered || !std::isfinite(m_radius))
            return;
        Vibrate();
        m_currentNode = m_hoveredNode;
        m_pathNodes = {m_hoveredNode};
        SetMode(LinkTracing);
        m_pathStartNode = m_hoveredNode;
        return;
    default:
        return;
    }
}

void SWCToolLogic::SetDialFromNode(SWCManager& store, const ITransformation& transformation, int64_t id)
{
    ISWCRadiusDial* dial = Dial();
    if (!dial || ConfigManager::GetBoolVariable(HandKey("lockRadius").c_str()))
        return;
    const float value =
        transformation.GetScale() * store.GetVertex(id, true).radius * SkeletonScale(store) * ISWCRadiusDial::kInverseStep;
    if (std::isfinite(value))
        dial->SetRadiusValue(int(value));
}

bool SWCToolLogic::ButtonReleased(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr, IController::Button button)
{
    if (button != IController::Trigger)
        return false;
    m_triggerHeld = false;
    m_triggerHeldTime = 0.0f;
    SWCManager* store = m_host->GetSkeletons();
    if (!store || !m_host->GetTransformation())
        return false;
    if (m_mode == MoveNode)
        SetMode(AddNode);
    else if (m_mode == Sholl)
        m_host->ComputeSholl(*store, m_host->GetUnit());
    else if (m_mode == LinkTracing)
        LinkTracingReleased(*store);
    return true;
}

void SWCToolLogic::Update(float seconds)
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    const bool grip = IsButtonDown(controller, IController::Grip);
    if (grip && m_mode != Delete)
        SetMode(Delete);
    else if (!grip && m_mode == Delete)
        SetMode(m_previousMode);
    if (m_triggerHeld)
        m_triggerHeldTime += seconds;
    // A run ends with its message even after its project has closed.
    UpdateHelperGraphRun();

    SWCManager* store = m_host->GetSkeletons();
    const ITransformation* transformation = m_host->GetTransformation();
    if (store != m_seenStore)
    {
        // Another project (or none): the ids kept belong to the one before.
        m_seenStore = store;
        m_currentNode = -1;
        m_hoveredNode = -1;
        m_previousHovered = -1;
        m_pathStartNode = -1;
        m_pathNodes.clear();
    }
    if (!store || !transformation)
        return;
    if (const ISWCRadiusDial* dial = Dial())
        m_radius = float(dial->GetRadiusValue()) * ISWCRadiusDial::kStep;

    const glm::vec3 tip = transformation->TransformPointToLocal(GetControllerTip(controller));
    glm::vec3 query = tip;
    if (SnappingChannel() != 0)
    {
        // The centre of the snapping patch ahead of the tip.
        const float patch = ConfigManager::GetFloatVariable(HandKey("patchSize").c_str());
        query -= 0.25f * patch * glm::vec3(ControllerInProject(*transformation)[2]);
    }
    if (!IsFinitePoint(tip) || !IsFinitePoint(query))
    {
        // No pose to act on: nothing hovered, nothing moved, nothing drawn.
        m_hoveredNode = -1;
        store->SetHoveredNode(false, glm::vec3(0.0f));
        m_previousHovered = -1;
        return;
    }
    if (SnappingChannel() != 0 && (m_mode == AddNode || m_mode == Tracing))
        SnapToSignal(*transformation, tip);
    UpdateHover(*store, *transformation, query);
    DrawCursor(*store, *transformation, tip);
    UpdateMode(*store, tip);
    m_previousHovered = m_hoveredNode;
    if (ConfigManager::GetBoolVariable(HandKey("swcCut").c_str()))
        UpdateCutPlane(*transformation);
}

glm::mat4 SWCToolLogic::ControllerInProject(const ITransformation& transformation) const
{
    return transformation.GetCorrectedInverseTransform() * GetControllerWorldOrientation(GetTool()->GetController());
}

void SWCToolLogic::SnapToSignal(const ITransformation& transformation, const glm::vec3& tip)
{
    const float z = 0.5f * ConfigManager::GetFloatVariable(HandKey("patchSize").c_str());
    const glm::mat4 u = ControllerInProject(transformation);
    const glm::mat4 p = transformation.GetCorrectedTransform();
    const auto along = [&u](float x, float y, float w) { return glm::vec3(u * glm::vec4(x, y, w, 0.0f)); };
    const auto toRoom = [&p](const glm::vec3& v) { return glm::vec3(p * glm::vec4(v, 1.0f)); };
    const glm::vec3 x = along(1.0f, 0.0f, 0.0f);
    const glm::vec3 w = along(0.0f, 0.0f, 1.0f);
    const std::array<glm::vec3, 3> corners = {toRoom(tip - 0.5f * z * x), toRoom(tip + 0.5f * z * x),
                                              toRoom(tip - 0.5f * z * x - z * w)};
    // The patch's frame: its centre, half its width and half its depth ahead, and a
    // thin slab across.
    const glm::vec3 a = toRoom(tip + z * along(0.0f, 0.0f, -0.5f));
    const glm::vec3 b = toRoom(tip + z * along(0.0f, 0.0f, -1.0f));
    const glm::vec3 c = toRoom(tip + z * along(0.5f, 0.0f, -0.5f));
    const glm::vec3 d = toRoom(tip + z * along(0.0f, 0.01f, -0.5f));
    const glm::mat4 frame(glm::vec4(c - a, 0.0f), glm::vec4(b - a, 0.0f), glm::vec4(d - a, 0.0f), glm::vec4(a, 1.0f));
    const float notFinite = std::numeric_limits<float>::quiet_NaN();
    if (!(std::abs(glm::determinant(frame)) > 0.0f) ||
        !m_host->RenderPatch(glm::inverse(frame), corners, SnappingChannel(), m_patchPixels))
    {
        if (!m_snapFailureLogged)
            LogMessage(LogWarning, "The skeleton tool's patch could not be rendered: no node is snapped");
        m_snapFailureLogged = true;
        m_radius = notFinite;
        return;
    }
    const std::optional<SnapAnalysis::Result> found = SnapAnalysis::Analyse(m_patchPixels.data(), m_patchPixels.size());
    if (!found)
    {
        m_radius = notFinite;
        return;
    }
    m_snapFailureLogged = false;
    const float edge = float(SnapAnalysis::kPatchSize);
    m_snappedPosition = tip + z * along(float(found->cx) / edge - 0.5f, 0.0f, -float(found->cy) / edge);
    m_radius = z * found->radius / edge * glm::length(glm::vec3(p * u * glm::vec4(1.0f, 1.0f, 1.0f, 0.0f))) /
               std::sqrt(3.0f);
}

void SWCToolLogic::UpdateHover(SWCManager& store, const ITransformation& transformation, const glm::vec3& query)
{
    const bool fromSkeleton = !InLinkingMode(m_mode);
    // The helper nodes are being replaced while the graph is built: none is offered.
    const bool searchable = fromSkeleton || !m_calculatingNodes.load();
    glm::vec3 searched = query;
    const NearestNode nearest = searchable ? store.GetNearestPoint(searched, fromSkeleton) : NearestNode{-1, 0.0f, query};
    const float distance = (glm::distance(query, nearest.position) - nearest.radius) * transformation.GetScale();
    const bool found = searchable && store.HasVertex(nearest.id, fromSkeleton) && distance < kHoverDistance;
    if (!found || m_touchpadTouched)
    {
        if (m_hoveredNode != -1)
            store.ClearOnTheFlyTrace();
        m_hoveredNode = -1;
        store.SetHoveredNode(false, glm::vec3(0.0f));
        m_pathNotFound = false;
        return;
    }
    m_hoveredNode = nearest.id;
    store.SetHoveredNode(true, nearest.position);
    if (m_mode == Linking && m_hoveredNode != m_previousHovered)
        Vibrate();
}

void SWCToolLogic::UpdateMode(SWCManager& store, const glm::vec3& tip)
{
    const bool hovered = m_hoveredNode != -1;
    switch (m_mode)
    {
    case AddNode:
        if (!m_triggerHeld && hovered)
            SetMode(NodeHovered);
        break;
    case NodeHovered:
        if (m_triggerHeld && m_triggerHeldTime >= kHoldSeconds)
            SetMode(MoveNode);
        else if (!m_triggerHeld && !hovered)
            SetMode(AddNode);
        break;
    case Delete:
        if (m_triggerHeld && hovered)
        {
            store.DeletePoint(m_hoveredNode);
            if (m_currentNode == m_hoveredNode)
                m_currentNode = -1;
            m_hoveredNode = -1;
        }
        break;
    case Tracing:
        if (m_triggerHeld && m_triggerHeldTime >= kHoldSeconds)
        {
            m_currentNode = -1;
            SetMode(NodeHovered);
        }
        break;
    case MoveNode:
        if (m_triggerHeld && hovered)
        {
            glm::vec3 at = tip;
            store.UpdatePosition(m_hoveredNode, at);
        }
        break;
    case EditType:
        if (m_triggerHeld && hovered)
            store.UpdateType(m_hoveredNode, m_nodeType);
        break;
    case Sholl:
        UpdateSholl(store, tip);
        break;
    case LinkTracing:
        if (m_pathNotFound.load() && !store.GetIsDirectLinkingEnabled())
            m_host->ShowMessage("Path not found", kPathMessageMs, kPathMessageScale);
        UpdatePathPreview(store);
        break;
    default:
        break;
    }
}

void SWCToolLogic::UpdateSholl(SWCManager& store, const glm::vec3& tip)
{
    const SWCP::Vertex origin = store.GetShollOrigin();
    if (origin.radius == 0.0f || !m_triggerHeld || !IsButtonDown(GetTool()->GetController(), IController::Trigger))
        return;
    const int interval = ConfigManager::GetIntVariable("shollRadiusInterval");
    // The origin is a skeleton record, so the tip is measured in skeleton space.
    const glm::vec3 tipInSkeleton = glm::vec3(glm::inverse(store.GetTransform()) * glm::vec4(tip, 1.0f));
    const float d = glm::distance(glm::vec3(float(origin.x), float(origin.y), float(origin.z)), tipInSkeleton);
    int radius = 0;
    if (interval > 0 && std::isfinite(d))
        radius = interval * int(std::roundf(d / float(interval)));
    if (radius > 0)
        store.SetShollRadius(float(radius));
    const std::string unit = m_host->GetUnit();
    char text[128];
    std::snprintf(text, sizeof text, "%d %s", radius, unit.empty() ? "units" : unit.c_str());
    m_host->DrawProjectLabel(text, tip);
}

void SWCToolLogic::UpdateCutPlane(const ITransformation& transformation)
{
    const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
    if (!controller)
        return;
    const glm::mat4 m = GetControllerWorldOrientation(controller);
    const glm::vec3 p = GetControllerWorldPosition(controller);
    glm::vec3 n = glm::vec3(transformation.GetInverseTransform() * glm::vec4(-glm::vec3(m[1]), 0.0f)) *
                  transformation.GetDimensions();
    const float length = glm::length(n);
    if (!(length > 0.0f) || !std::isfinite(length))
        return;
    n /= length;
    const glm::vec3 q = glm::vec3(transformation.GetCorrectedInverseTransform() * glm::vec4(p, 1.0f));
    const glm::vec4 plane(n, -glm::dot(n, q));
    if (std::isfinite(plane.w))
        m_host->SetCutPlane(plane);
}

void SWCToolLogic::DrawCursor(SWCManager& store, const ITransformation& transformation, const glm::vec3& tip)
{
    GeometryRenderer* renderer = m_host->GetRenderer();
    if (!renderer || m_host->IsCapturing())
        return;
    const glm::mat4 p = transformation.GetCorrectedTransform();
    const auto toRoom = [&p](const glm::vec3& v) { return glm::vec3(p * glm::vec4(v, 1.0f)); };
    const float s = SkeletonScale(store);
    const bool fromSkeleton = !InLinkingMode(m_mode);
    for (const int64_t node : {m_hoveredNode, m_pathStartNode})
    {
        if (node == -1 || (!fromSkeleton && m_calculatingNodes.load()) || !store.HasVertex(node, fromSkeleton))
            continue;
        const VertexSphere vertex = store.GetVertex(node, fromSkeleton);
        const float size = std::max(transformation.GetScale() * 2.0f * vertex.radius * s, kMinimumNodeSphere);
        renderer->AddVertex(toRoom(vertex.position), size, kNodeColour);
        renderer->CommitSpheres();
    }
    const glm::ivec4 colour = m_touchpadTouched ? kTouchedCursorColour : kSwcCursorColour;
    const bool snapping = SnappingChannel() != 0;
    const glm::vec3 nodePosition = snapping ? m_snappedPosition : tip;
    switch (m_mode)
    {
    case Tracing:
        if (m_currentNode != -1 && store.HasVertex(m_currentNode))
        {
            renderer->AddVertex(toRoom(store.GetVertex(m_currentNode, true).position), kLineSize, colour);
            renderer->AddVertex(toRoom(nodePosition), kLineSize, colour);
            renderer->CommitLines();
        }
        [[fallthrough]];
    case AddNode:
    {
        if (!std::isfinite(m_radius))
            break;
        if (snapping)
        {
            renderer->AddVertex(toRoom(m_snappedPosition), m_radius, kSnapColour);
            renderer->CommitSpheres();
            break;
        }
        renderer->AddVertex(toRoom(nodePosition), m_radius, colour);
        if (IGeometrySharer* sharer = m_host->GetSharer())
            sharer->ShareSpheres(*renderer);
        if (!snapping && ConfigManager::GetBoolVariable("cylinderPreviewSWC"))
        {
            const TQ::VR::IControllerPtr& controller = GetTool()->GetController();
            const glm::vec3 offset = glm::vec3(GetControllerWorldOrientation(controller) * glm::vec4(0.0f, 0.01f, 0.0f, 0.0f));
            renderer->AddVertex(GetControllerTip(controller) + offset, m_radius, colour);
            renderer->CommitCylinders();
        }
        else
            renderer->CommitSpheres();
        break;
    }
    case Delete:
        DrawAxisCross(*renderer, m_host->GetSharer(), toRoom(tip), kSwcCrossHalfLength, kSwcCrossWidth, kDeleteColour);
        break;
    case EditType:
    {
        const glm::vec4 c = GetPaletteColor(m_nodeType);
        renderer->AddVertex(toRoom(tip), kTypeSphereSize, glm::ivec4(int(c.r), int(c.g), int(c.b), 255));
        renderer->CommitSpheres();
        break;
    }
    case Sholl:
        if (!m_triggerHeld)
        {
            renderer->AddVertex(toRoom(tip), kShollSphereSize, kShollColour);
            renderer->CommitSpheres();
        }
        break;
    case Linking:
        DrawAxisCross(*renderer, m_host->GetSharer(), toRoom(tip), kSwcCrossHalfLength, kSwcCrossWidth, kLinkingColour);
        break;
    case LinkTracing:
        DrawAxisCross(*renderer, m_host->GetSharer(), toRoom(tip), kSwcCrossHalfLength, kSwcCrossWidth,
                      kLinkTracingColour);
        break;
    default:
        break;
    }
}

void SWCToolLogic::SetButton(int direction, Icon icon, const char* text, void (SWCToolLogic::*command)())
{
    RadialMenuComponent* radial = GetTool()->GetRadialMenu();
    if (!radial)
        return;
    radial->SetButtonIcon(direction, m_icons[size_t(icon)]);
    radial->SetButtonText(direction, text);
    if (command)
        radial->SetButtonCallback(direction, RadialMenuComponent::OnRelease, [this, command] { (this->*command)(); });
    else
        radial->SetButtonCallback(direction, RadialMenuComponent::OnRelease, {});
}

void SWCToolLogic::ClearButton(int direction)
{
    SetButton(direction, BlankIcon, "", nullptr);
}

void SWCToolLogic::SetMode(int32_t mode)
{
    std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
    // The helper graph is being built: the change is dropped.
    if (!lock.owns_lock())
        return;
    SWCManager* store = m_host->GetSkeletons();
    switch (mode)
    {
    case Linking:
        m_linkingMode = true;
        StartHelperGraph();
        SetButton(RadialDirection::kLeft, NextIcon, "Disable Linking Mode", &SWCToolLogic::ToggleLinkingMode);
        ClearButton(RadialDirection::kRight);
        if (store && store->GetVisualizeAllHelperGraphEdges())
            SetButton(RadialDirection::kUp, HideIcon, "Hide Graph", &SWCToolLogic::ToggleGraphEdges);
        else
            SetButton(RadialDirection::kUp, ShowIcon, "Show Graph", &SWCToolLogic::ToggleGraphEdges);
        ClearButton(RadialDirection::kDown);
        break;
    case LinkTracing:
        m_linkingMode = true;
        SetButton(RadialDirection::kLeft, CrossIcon, "Delete Current Trace ", &SWCToolLogic::DeleteTrace);
        SetButton(RadialDirection::kRight, CheckMarkIcon, "Accept Current Trace", &SWCToolLogic::AcceptTrace);
        if (store && store->GetIsDirectLinkingEnabled())
            SetButton(RadialDirection::kUp, ArrowCrossIcon, "Disable Direct Linking", &SWCToolLogic::ToggleDirectLinking);
        else
            SetButton(RadialDirection::kUp, ArrowIcon, "Enable Direct Linking", &SWCToolLogic::ToggleDirectLinking);
        SetButton(RadialDirection::kDown, SpinIcon, "Undo Trace Step", &SWCToolLogic::UndoTraceStep);
        break;
    case SWCsHidden:
        ClearButton(RadialDirection::kLeft);
        ClearButton(RadialDirection::kRight);
        SetButton(RadialDirection::kUp, ShowIcon, "Show SWCs", &SWCToolLogic::ToggleSWCVisibility);
        ClearButton(RadialDirection::kDown);
        break;
    case Delete:
        if (m_mode == LinkTracing)
            AcceptTrace();
        else
            FinishSegment();
        ClearButton(RadialDirection::kLeft);
        ClearButton(RadialDirection::kRight);
        ClearButton(RadialDirection::kUp);
        ClearButton(RadialDirection::kDown);
        break;
    default:
        m_linkingMode = false;
        SetButton(RadialDirection::kLeft, NextIcon, "Enable Linking Mode", &SWCToolLogic::ToggleLinkingMode);
        SetButton(RadialDirection::kRight, CheckMarkIcon, "Finish Current Segment", &SWCToolLogic::FinishSegment);
        SetButton(RadialDirection::kUp, HideIcon, "Hide SWCs", &SWCToolLogic::ToggleSWCVisibility);
        ClearButton(RadialDirection::kDown);
        break;
    }
    m_pathStartNode = -1;
    m_previousMode = m_mode;
    m_mode = mode;
    if (SWCToolMenuHandler* menu = GetTool()->GetComponent<SWCToolMenuHandler>())
        menu->SyncModeCheckboxes();
}

void SWCToolLogic::FinishSegment()
{
    if (SWCManager* store = m_host->GetSkeletons())
        store->SetShollRadius(0.0f);
    m_currentNode = -1;
    if (m_mode != EditType && m_mode != Sholl && m_mode != Linking)
        m_mode = NodeHovered;
}

void SWCToolLogic::ToggleLinkingMode()
{
    SetMode(m_mode == Linking ? AddNode : Linking);
}

void SWCToolLogic::ToggleSWCVisibility()
{
    SWCManager* store = m_host->GetSkeletons();
    if (!store)
        return;
    const bool show = !store->GetShowSWC();
    store->SetShowSWC(show);
    if (SWCManager* attached = m_host->GetAttachedSkeletons())
        attached->SetShowSWC(show);
    if (!show)
    {
        if (m_mode == LinkTracing)
            store->TempTracingToSWC(m_nodeType);
        SetMode(SWCsHidden);
    }
    else
        SetMode(m_linkingMode ? Linking : AddNode);
    m_currentNode = -1;
}

void SWCToolLogic::AcceptTrace()
{
    if (SWCManager* store = m_host->GetSkeletons())
        store->TempTracingToSWC(m_nodeType);
    m_mode = Linking;
}

void SWCToolLogic::DeleteTrace()
{
    if (SWCManager* store = m_host->GetSkeletons())
        store->ClearTempTrace();
    SetMode(Linking);
}

void SWCToolLogic::UndoTraceStep()
{
    SWCManager* store = m_host->GetSkeletons();
    if (!store)
        return;
    store->UndoTempTrace();
    if (!m_pathNodes.empty())
        m_pathNodes.pop_back();
    if (store->IsTempTraceEmpty())
        SetMode(Linking);
}

void SWCToolLogic::ToggleDirectLinking()
{
    SWCManager* store = m_host->GetSkeletons();
    if (!store)
        return;
    const bool on = !store->GetIsDirectLinkingEnabled();
    store->SetIsDirectLinkingEnabled(on);
    if (on)
        SetButton(RadialDirection::kUp, ArrowCrossIcon, "Disable Direct Linking", &SWCToolLogic::ToggleDirectLinking);
    else
        SetButton(RadialDirection::kUp, ArrowIcon, "Enable Direct Linking", &SWCToolLogic::ToggleDirectLinking);
}

void SWCToolLogic::ToggleGraphEdges()
{
    SWCManager* store = m_host->GetSkeletons();
    bool shown = false;
    if (store)
    {
        shown = !store->GetVisualizeAllHelperGraphEdges();
        store->SetVisualizeAllHelperGraphEdges(shown);
    }
    if (shown)
        SetButton(RadialDirection::kUp, HideIcon, "Hide Graph", &SWCToolLogic::ToggleGraphEdges);
    else
        SetButton(RadialDirection::kUp, ShowIcon, "Show Graph", &SWCToolLogic::ToggleGraphEdges);
}
