#include "tqframework/tqgui/GUIWidget.h"

// Each receiver base leaves its manager's list as it is destroyed.
GUIWidget::~GUIWidget() = default;

void GUIWidget::RegisterEvents(TQ::EventManager* manager, uint64_t channelMask)
{
    GUIElement::RegisterEvents(manager, channelMask);
    if (!manager)
        return;
    manager->AddReceiver<GUIPointerMoveEvent>(this, channelMask);
    manager->AddReceiver<GUIPointerButtonEvent>(this, channelMask);
    RegisterOwnReceivers(*manager, channelMask);
    m_channelMask = channelMask;
    m_eventManager = manager;
}

void GUIWidget::UnregisterEvents()
{
    GUIElement::UnregisterEvents();
    if (m_eventManager)
        m_eventManager->RemoveReceiver(static_cast<TQ::EventReceiver<GUIPointerMoveEvent>*>(this));
}

void GUIWidget::SetActive(bool active)
{
    GUIElement::SetActive(active);
    m_active = active;
}

void GUIWidget::EventReceiver_OnEvent(const GUIPointerMoveEvent& event)
{
    if (IsValidIndex(event.pointerIndex))
        OnPointerMove(event);
}

void GUIWidget::EventReceiver_OnEvent(const GUIPointerButtonEvent& event)
{
    if (IsValidIndex(event.pointerIndex))
        OnPointerButton(event);
}

void GUIWidget::CopyWidgetTo(GUIWidget& copy) const
{
    CopyBaseTo(copy);
    copy.m_active = m_active;
    copy.m_action = m_action;
    copy.m_argument = m_argument;
    copy.m_eventManager = m_eventManager;
}

TQ::BasicEvents::GUIAction GUIWidget::MakeAction(int32_t pointer) const
{
    TQ::BasicEvents::GUIAction action;
    action.action = m_action;
    action.argument = m_argument;
    action.pointerIndex = pointer;
    return action;
}
