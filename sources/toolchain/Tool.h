#pragma once

#include "toolchain/ComponentTypeIndex.h"
#include "toolchain/ToolComponent.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class Core;
class CutPlane;
class DefaultToolObjectMover;
class MeshCorrectorToolLogic;
class MeshReviewToolLogic;
class MeshMover;
class RadialMenuComponent;
class SwipeControlComponent;
class TeleportComponent;
class Toolchain;

// What a hand holds: a named set of components in typed slots, at most one per slot
// class (ComponentSlotClass). The tool factory builds it and the toolchain's hand
// slots share it.
class Tool
{
public:
    using ComponentHandler = std::function<bool(const std::shared_ptr<ToolComponent>&)>;

    Tool(Core* core, std::string name);
    ~Tool();
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    const std::string& GetName() const { return m_name; }
    Core* GetCore() const { return m_core; }

    int GetOrder() const { return m_order; }
    void SetOrder(int order) { m_order = order; }
    const std::string& GetVoiceCommand() const { return m_voiceCommand; }
    void SetVoiceCommand(const std::string& phrase) { m_voiceCommand = phrase; }
    void SetTexts(const std::string& icon, const std::string& displayName, const std::string& description);
    void GetDisplayInfo(std::string& icon, std::string& displayName, std::string& description) const;
    // Icon, display name and description, in that order.
    std::vector<std::string> GetDisplayTexts() const;

    const TQ::VR::IControllerPtr& GetController() const { return m_controller; }
    void SetController(TQ::VR::IControllerPtr controller) { m_controller = std::move(controller); }
    const std::weak_ptr<Toolchain>& GetToolchain() const { return m_toolchain; }
    void SetToolchain(std::weak_ptr<Toolchain> toolchain) { m_toolchain = std::move(toolchain); }
    // True for a tool of hand 1.
    bool GetHandFlag() const { return m_handFlag; }
    void SetHandFlag(bool hand1) { m_handFlag = hand1; }
    // 1 while the tool erases, 0 otherwise.
    int GetEraser() const { return m_eraser; }
    void SetEraser(int eraser) { m_eraser = eraser; }
    // Written by the tool's logic; picks the variant of the controller's labels.
    int GetLabelState() const { return m_labelState; }
    void SetLabelState(int state) { m_labelState = state; }
    bool IsScenePending() const { return m_scenePending; }
    // Set again when the VR mode changes: the next InitScene reloads the controller
    // model of the then connected family.
    void SetScenePending(bool pending) { m_scenePending = pending; }

    // New slots are empty; slots beyond count are released.
    void ResizeComponentSlots(size_t count);
    size_t GetComponentSlotCount() const { return m_components.size(); }
    // The component in a slot by index; null when the slot is empty or out of range.
    ToolComponent* GetComponentAt(size_t index) const
    {
        return index < m_components.size() ? m_components[index].get() : nullptr;
    }

    // Creates a T in its slot, growing the slots as needed, and returns it. An earlier
    // occupant of the slot (the same class, or another scene or menu handler) is
    // released once the new one is stored.
    template <class T>
    T* AddComponent()
    {
        static_assert(std::is_base_of_v<ToolComponent, T>, "a tool holds only tool components");
        const size_t index = size_t(ComponentTypeIndex<T>());
        if (index >= m_components.size())
            m_components.resize(index + 1);
        auto component = std::make_shared<T>(this);
        T* created = component.get();
        m_components[index] = std::move(component);
        return created;
    }

    // The component in T's slot, or null when the slot is empty or beyond the tool's
    // slots. A scene or menu-handler subclass answers only when the slot holds one of
    // its class.
    template <class T>
    T* GetComponent() const
    {
        const size_t index = size_t(ComponentTypeIndex<T>());
        if (index >= m_components.size())
            return nullptr;
        ToolComponent* component = m_components[index].get();
        if constexpr (std::is_same_v<T, ComponentSlotClass<T>>)
            return static_cast<T*>(component);
        else
            return dynamic_cast<T*>(component);
    }

    // Rebuilds the dispatch order: the "always" components first, then the "queue"
    // components by falling priority.
    void SortComponents();
    // Hands an event to the tool's components in dispatch order: every "always"
    // component is asked, a "queue" component only while nothing before it consumed
    // the event. Answers whether any consumed it; an empty handle answers false.
    static bool DispatchInput(const std::shared_ptr<Tool>& tool, const ComponentHandler& handler);
    // Prepares a visible scene once: hands it the Core's material factory and loads
    // the controller model of the tool's hand. Stays pending while the tool has none.
    void InitScene();
    // The scene, whatever its class; null when the tool has none.
    DefaultToolScene* GetScene() const;
    // The menu handler, whatever its class; null when the tool has none.
    ToolMenuHandler* GetMenuHandler() const;
    bool HasMenuHandler() const { return GetMenuHandler() != nullptr; }
    // The swipe control and the teleport; null when the tool has none.
    SwipeControlComponent* GetSwipeControl() const;
    TeleportComponent* GetTeleport() const;
    // The four-direction radial menu; null when the tool has none (a six-direction
    // menu is found only through its own slot).
    RadialMenuComponent* GetRadialMenu() const;
    // The object mover; null when the tool has none.
    DefaultToolObjectMover* GetObjectMover() const;
    // The cut-plane logic; null when the tool has none.
    CutPlane* GetCutPlane() const;
    // The surface mover; null when the tool has none.
    MeshMover* GetMeshMover() const;
    // The mesh corrector's logic; null when the tool has none.
    MeshCorrectorToolLogic* GetMeshCorrectorLogic() const;
    // The mesh review tool's logic; null when the tool has none.
    MeshReviewToolLogic* GetMeshReviewLogic() const;

private:
    std::vector<std::shared_ptr<ToolComponent>> m_components;
    std::vector<std::shared_ptr<ToolComponent>> m_sortedComponents;
    TQ::VR::IControllerPtr m_controller;
    std::weak_ptr<Toolchain> m_toolchain;
    Core* m_core = nullptr;
    std::string m_name;
    std::string m_icon;
    std::string m_displayName;
    std::string m_description;
    std::string m_voiceCommand;
    int m_order = 0;
    int m_labelState = 0;
    int m_eraser = 0;
    bool m_handFlag = false;
    // The scene has not yet received its material factory and controller model.
    bool m_scenePending = true;
};
