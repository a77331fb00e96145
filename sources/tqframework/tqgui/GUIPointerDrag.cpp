#include "tqframework/tqgui/GUIPointerDrag.h"

#include <cstddef>

GUIPointerDrag::GUIPointerDrag(int grips, int aim) : m_grips(static_cast<size_t>(grips > 0 ? grips : 0))
{
    m_pointers[0].aim = aim;
    m_pointers[1].aim = aim;
}

void GUIPointerDrag::AddGrip()
{
    m_grips.push_back(Grip{});
}

void GUIPointerDrag::RemoveGrip(int grip)
{
    if (grip < 0 || grip >= GetGripCount())
        return;
    m_grips.erase(m_grips.begin() + grip);
    for (Pointer& pointer : m_pointers)
    {
        if (pointer.aim == grip)
            pointer.aim = -1;
        else if (pointer.aim > grip)
            --pointer.aim;
    }
}

bool GUIPointerDrag::Move(int p, float x, float offsetY, bool inside)
{
    Pointer& pointer = m_pointers[p];
    pointer.previousX = pointer.x;
    pointer.x = x;
    pointer.offsetY = offsetY;
    pointer.hovered = inside || DragsAnyGrip(p);
    return pointer.hovered;
}

GUIPointerDrag::Button GUIPointerDrag::OnButton(int p, bool pressed, bool exclusive)
{
    if (!m_pointers[p].hovered)
    {
        m_pressed = false;
        return Button::Outside;
    }
    if (!pressed)
        return Button::Released;
    m_pressed = true;
    const int aim = m_pointers[p].aim;
    for (int g = 0; g < GetGripCount(); ++g)
    {
        Grip& grip = m_grips[static_cast<size_t>(g)];
        if (g == aim)
        {
            grip.dragging = true;
            grip.pointer = p;
        }
        else if (exclusive && grip.pointer == p)
            grip.pointer = -1;
    }
    return Button::Pressed;
}

bool GUIPointerDrag::IsDragging(int grip) const
{
    return grip >= 0 && grip < GetGripCount() && m_grips[static_cast<size_t>(grip)].dragging;
}

int GUIPointerDrag::GetDragPointer(int grip) const
{
    return grip >= 0 && grip < GetGripCount() ? m_grips[static_cast<size_t>(grip)].pointer : -1;
}

bool GUIPointerDrag::IsDraggedBy(int grip, int p) const
{
    return IsDragging(grip) && GetDragPointer(grip) == p;
}

void GUIPointerDrag::LetGo(int grip)
{
    if (grip >= 0 && grip < GetGripCount())
        m_grips[static_cast<size_t>(grip)].dragging = false;
}

void GUIPointerDrag::EndDrag()
{
    for (Grip& grip : m_grips)
        grip.dragging = false;
    m_pressed = false;
}

bool GUIPointerDrag::DragsAnyGrip(int p) const
{
    for (const Grip& grip : m_grips)
        if (grip.dragging && grip.pointer == p)
            return true;
    return false;
}
