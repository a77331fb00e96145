#pragma once

#include "toolchain/ToolComponent.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ISWCRadiusDial;
class ISWCToolHost;
class ITransformation;
class SWCManager;

namespace TQ
{
class Texture;
}

// The logic of the skeleton tracing tool. The trigger places nodes, continues a
// segment node by node, links the current node to a hovered one, moves a node held
// for a second, retypes nodes and sets the Sholl origin and radius; the held grip
// deletes hovered nodes; the four-direction radial menu finishes segments, hides
// the skeletons and switches the linking modes. The hand may also carry a cut
// plane. Every edit goes straight to the current project's skeleton store. Frame
// thread only.
class SWCToolLogic : public ToolComponent
{
public:
    enum Mode : int32_t
    {
        AddNode = 0,
        NodeHovered = 1,
        Delete = 2,
        Tracing = 3,
        MoveNode = 4,
        SWCsHidden = 5,
        EditType = 6,
        Sholl = 7,
        Linking = 8,
        LinkTracing = 9,
    };
    enum Icon : int
    {
        ShowIcon,
        HideIcon,
        CheckMarkIcon,
        NextIcon,
        CrossIcon,
        SpinIcon,
        BlankIcon,
        ArrowIcon,
        ArrowCrossIcon,
        IconCount,
    };
    static const std::array<const char*, IconCount> kIconFiles;
    // A node is under the cursor while its surface is nearer than this, in the room.
    static constexpr float kHoverDistance = 0.01f;
    // Holding the trigger this long on a node moves it, and in Tracing ends the segment.
    static constexpr float kHoldSeconds = 1.0f;
    static constexpr float kInitialRadius = 0.01f;

    explicit SWCToolLogic(Tool* tool);
    // Waits for the helper-graph run and the path previews.
    ~SWCToolLogic() override;

    bool ButtonPressed(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonReleased(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                        TQ::VR::IController::Button button) override;
    bool ButtonTouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                       TQ::VR::IController::Button button) override;
    bool ButtonUntouched(TQ::VR::IControllerPtr controller, TQ::VR::IControllerPtr other,
                         TQ::VR::IController::Button button) override;
    // Loads the icons and enters AddNode.
    void Init(const pugi::xml_node& element) override;
    void Update(float seconds) override;
    bool IsHidden() const override { return false; }

    // Lays out the radial menu for the mode and enters it. Dropped, mode included,
    // while the helper graph is being built.
    void SetMode(int32_t mode);
    int32_t GetMode() const { return m_mode; }
    int32_t GetPreviousMode() const { return m_previousMode; }
    int32_t GetNodeType() const { return m_nodeType; }
    void SetNodeType(int32_t type) { m_nodeType = type; }
    bool IsCalculatingNodes() const { return m_calculatingNodes.load(); }

    // Builds the helper graph over the project's counting points on a thread of the
    // tool's own, once until ResetLinking; refused while an earlier run goes on.
    void StartHelperGraph();
    // Forgets the helper graph and returns to AddNode.
    void ResetLinking();
    // Waits for the helper-graph run and the path previews (the destructor does too).
    void WaitForBackgroundWork();
    bool IsPathNotFound() const { return m_pathNotFound.load(); }
    const std::vector<int64_t>& GetPathNodes() const { return m_pathNodes; }
    int64_t GetPathStartNode() const { return m_pathStartNode; }
    size_t GetPathTaskCount() const { return m_pathTasks.size(); }
    static std::string CompletionMessage(uint64_t connections, size_t nodes);

    // The radial commands.
    void FinishSegment();
    void ToggleLinkingMode();
    void ToggleSWCVisibility();
    void AcceptTrace();
    void DeleteTrace();
    void UndoTraceStep();
    void ToggleDirectLinking();
    void ToggleGraphEdges();

    int64_t GetCurrentNode() const { return m_currentNode; }
    int64_t GetHoveredNode() const { return m_hoveredNode; }
    bool IsTriggerHeld() const { return m_triggerHeld; }
    bool IsLinkingMode() const { return m_linkingMode; }
    // The cursor's radius in the room, until the radius dial next gives one.
    float GetRadius() const { return m_radius; }
    const glm::vec3& GetSnappedPosition() const { return m_snappedPosition; }
    void SetRadius(float radius) { m_radius = radius; }
    const std::shared_ptr<TQ::Texture>& GetIcon(Icon icon) const { return m_icons[size_t(icon)]; }
    // The first type of a "swcTypes" list; 0 when it names none.
    static int32_t FirstNodeType(const std::string& types);
    // The helper-graph builder holds it for its whole run.
    std::mutex& GetHelperGraphMutex() { return m_mutex; }

    // The surroundings: the Core's own unless replaced (null restores them).
    void SetHost(std::shared_ptr<ISWCToolHost> host);
    ISWCToolHost& GetHost();

private:
    bool IsRightHand() const;
    std::string HandKey(const char* base) const;
    int SnappingChannel() const;
    ISWCRadiusDial* Dial() const;
    // The skeleton transform's scale along the diagonal.
    static float SkeletonScale(const SWCManager& store);
    // The controller frame in project coordinates, its axes carrying the project's
    // inverse scale.
    glm::mat4 ControllerInProject(const ITransformation& transformation) const;
    // Moves the snapped position and the radius onto the bright structure ahead of
    // the tip; a patch that does not render leaves the radius not finite.
    void SnapToSignal(const ITransformation& transformation, const glm::vec3& tip);
    void UpdateHover(SWCManager& store, const ITransformation& transformation, const glm::vec3& query);
    void UpdateMode(SWCManager& store, const glm::vec3& tip);
    void UpdateSholl(SWCManager& store, const glm::vec3& tip);
    void UpdateCutPlane(const ITransformation& transformation);
    void DrawCursor(SWCManager& store, const ITransformation& transformation, const glm::vec3& tip);
    void TriggerPressed(SWCManager& store, const ITransformation& transformation);
    // Turns the dial to a node's radius unless the hand's radius is locked.
    void SetDialFromNode(SWCManager& store, const ITransformation& transformation, int64_t id);
    void Vibrate() const;
    // The helper graph's progress and result, and the path preview of LinkTracing.
    void UpdateHelperGraphRun();
    void UpdatePathPreview(SWCManager& store);
    void LinkTracingReleased(SWCManager& store);
    void SetButton(int direction, Icon icon, const char* text, void (SWCToolLogic::*command)());
    void ClearButton(int direction);

    int64_t m_currentNode = -1;
    int64_t m_hoveredNode = -1;
    float m_radius = kInitialRadius;
    std::vector<int64_t> m_pathNodes;
    int32_t m_mode = AddNode;
    int32_t m_previousMode = AddNode;
    glm::vec3 m_snappedPosition{0.0f};
    bool m_triggerHeld = false;
    float m_triggerHeldTime = 0.0f;
    bool m_touchpadTouched = false;
    bool m_helperGraphStarted = false;
    int64_t m_previousHovered = -1;
    int64_t m_pathStartNode = -1;
    int32_t m_nodeType = 0;
    std::array<std::shared_ptr<TQ::Texture>, IconCount> m_icons;
    // Written by the preview tasks.
    std::atomic<bool> m_pathNotFound{false};
    bool m_linkingMode = false;
    // Written by the helper-graph run, read by the frame thread.
    std::atomic<bool> m_calculatingNodes{false};
    std::atomic<uint64_t> m_connectionsFound{0};
    std::atomic<bool> m_runEnded{false};
    std::mutex m_mutex;
    std::thread m_helperThread;
    // The store and the node count of the last run, for its progress.
    std::shared_ptr<SWCManager> m_runStore;
    size_t m_runNodeCount = 0;
    std::list<std::future<void>> m_pathTasks;
    std::vector<uint8_t> m_patchPixels;
    bool m_snapFailureLogged = false;
    std::shared_ptr<ISWCToolHost> m_host;
    // The store of the last frame, compared only: a change drops the ids kept.
    const SWCManager* m_seenStore = nullptr;
};
