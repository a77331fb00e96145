#pragma once

#include "tqframework/events/BasicEvents.h"
#include "tqframework/events/EventManager.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUIEvents.h"

#include <string>

// What every pointer-driven widget shares: its receivers of pointer moves and
// buttons, the active flag, the action and argument it sends, and the manager it
// sends them through with its channel mask.
class GUIWidget : public GUIElement,
                  public TQ::EventReceiver<GUIPointerMoveEvent>,
                  public TQ::EventReceiver<GUIPointerButtonEvent>
{
public:
    ~GUIWidget() override;

    void SetAction(const std::string& action) { m_action = action; }
    void SetArgument(const std::string& argument) { m_argument = argument; }
    const std::string& GetAction() const { return m_action; }
    const std::string& GetArgument() const { return m_argument; }
    bool IsActive() const { return m_active; }
    TQ::EventManager* GetEventManager() const { return m_eventManager; }

    // Children first, then the widget's own receivers on the channel bits.
    void RegisterEvents(TQ::EventManager* manager, uint64_t channelMask) override;
    void UnregisterEvents() override;
    void SetActive(bool active) override;

    void EventReceiver_OnEvent(const GUIPointerMoveEvent& event) override;
    void EventReceiver_OnEvent(const GUIPointerButtonEvent& event) override;

protected:
    // Called only for pointer indices 0 and 1.
    virtual void OnPointerMove(const GUIPointerMoveEvent& event) = 0;
    virtual void OnPointerButton(const GUIPointerButtonEvent& event) = 0;
    // Extra receivers of a subclass (the scroll wheel).
    virtual void RegisterOwnReceivers(TQ::EventManager&, uint64_t) {}

    void CopyWidgetTo(GUIWidget& copy) const;
    // An action with the widget's name and argument and the given values.
    TQ::BasicEvents::GUIAction MakeAction(int32_t pointer) const;
    template <class T>
    void Send(const T& event)
    {
        if (m_eventManager)
            m_eventManager->SendEvent(event, m_channelMask);
    }

    bool m_active = true;
    std::string m_action;
    std::string m_argument;
    TQ::EventManager* m_eventManager = nullptr;
};
