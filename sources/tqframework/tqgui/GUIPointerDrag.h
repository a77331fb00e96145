#pragma once

#include <vector>

// Hover, press and drag of the two GUI pointers over one widget with grips (a
// slider's knobs). The widget says where a pointer is, whether it is inside and
// which grip a press would take; this class keeps the state and its transitions:
// - a pointer hovers while it is inside, or anywhere while it drags a grip, so the
//   release of a drag is always seen;
// - a button event of a pointer that does not hover drops the pressed flag and is
//   not the widget's;
// - a press sets the pressed flag and the aimed grip follows that pointer; an
//   exclusive press also takes the pointer from the other grips it held (they keep
//   their dragging flag but follow no pointer);
// - a release is finished by the widget, then EndDrag clears every dragging flag and
//   the pressed flag. Drag pointers stay as they are.
// Pointer x is measured from the widget's left edge, y from its centre. The widget
// copies the hover and pressed flags to its element, where the GUI reads them.
class GUIPointerDrag
{
public:
    enum class Button
    {
        Outside, // the pointer does not hover: the pressed flag is dropped
        Pressed,
        Released, // the widget finishes the drag, then calls EndDrag
    };

    // Both pointers aim at the grip aim (-1: none) until the widget aims them
    // elsewhere; a widget with one knob passes 0, the grip every press takes.
    explicit GUIPointerDrag(int grips = 0, int aim = -1);

    int GetGripCount() const { return static_cast<int>(m_grips.size()); }
    // A new last grip, not dragged and aimed at by no pointer.
    void AddGrip();
    // The later grips move down one; a pointer aiming at this one aims at none.
    void RemoveGrip(int grip);

    // Pointer p moved: the last x is kept for the delta. Returns whether p hovers.
    bool Move(int p, float x, float offsetY, bool inside);
    float GetX(int p) const { return m_pointers[p].x; }
    // A widget that keeps the pointer inside its track writes the clamped x back.
    void SetX(int p, float x) { m_pointers[p].x = x; }
    float GetDeltaX(int p) const { return m_pointers[p].x - m_pointers[p].previousX; }
    // The next delta is counted from where the pointer is now.
    void ResetDelta(int p) { m_pointers[p].previousX = m_pointers[p].x; }
    float GetOffsetY(int p) const { return m_pointers[p].offsetY; }
    bool IsHovered(int p) const { return m_pointers[p].hovered; }

    // The grip a press of p takes; -1 for none.
    void Aim(int p, int grip) { m_pointers[p].aim = grip; }
    bool IsAimedBy(int grip, int p) const { return m_pointers[p].aim == grip; }

    Button OnButton(int p, bool pressed, bool exclusive);
    bool IsPressed() const { return m_pressed; }
    bool IsDragging(int grip) const;
    // The pointer the grip follows; -1 for none.
    int GetDragPointer(int grip) const;
    bool IsDraggedBy(int grip, int p) const;
    // The grip stops following its pointer (its drag pointer stays).
    void LetGo(int grip);
    void EndPress() { m_pressed = false; }
    void EndDrag();

private:
    struct Pointer
    {
        float x = 0.0f;
        float previousX = 0.0f;
        float offsetY = 0.0f;
        bool hovered = false;
        int aim = -1;
    };
    struct Grip
    {
        bool dragging = false;
        int pointer = -1;
    };

    bool DragsAnyGrip(int p) const;

    Pointer m_pointers[2];
    std::vector<Grip> m_grips;
    bool m_pressed = false;
};
