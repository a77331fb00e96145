#include "virtualdisplay/VirtualDisplayMenus.h"

#include "interactiveobject/InteractiveObject.h"
#include "virtualdisplay/VirtualDisplay.h"

VirtualDisplayMenus::VirtualDisplayMenus(VirtualDisplay& display)
    : m_getter([&display] { return &display; })
{
}

bool VirtualDisplayMenus::IsViewVisible(int view) const
{
    const VirtualDisplay* display = Get();
    return display && display->IsViewVisible(view);
}

bool VirtualDisplayMenus::IsViewLocked(int view) const
{
    const VirtualDisplay* display = Get();
    return display && display->IsViewLocked(view);
}

GUILayoutContext VirtualDisplayMenus::GetSurface(int view) const
{
    const VirtualDisplay* display = Get();
    return display ? display->GetSurface(view) : GUILayoutContext{};
}

float VirtualDisplayMenus::GetPixelDensity() const
{
    const VirtualDisplay* display = Get();
    return display ? static_cast<float>(display->GetDPI().x) : 72.0f;
}

void VirtualDisplayMenus::Bind(int view)
{
    if (VirtualDisplay* display = Get())
        display->Bind(view);
}

void VirtualDisplayMenus::UnBind()
{
    if (VirtualDisplay* display = Get())
        display->UnBind();
}

glm::mat4 VirtualDisplayMenus::GetProjectionMatrix(int view) const
{
    const VirtualDisplay* display = Get();
    return display ? display->GetProjectionMatrix(view) : glm::mat4(1.0f);
}

void VirtualDisplayMenus::DrawCursor(int view)
{
    if (VirtualDisplay* display = Get())
        display->DrawCursor(view);
}

void VirtualDisplayMenus::TrigerFadeOut()
{
    if (VirtualDisplay* display = Get())
        display->TrigerFadeOut();
}

void VirtualDisplayMenus::Draw(const TQ::Camera* camera, bool menuOpen, bool skipStencil)
{
    if (VirtualDisplay* display = Get(); display && camera)
        display->Draw(camera, menuOpen, skipStencil);
}

bool VirtualDisplayMenus::HasHandleMenu() const
{
    const VirtualDisplay* display = Get();
    return display && display->HasHandleMenu();
}

glm::mat4 VirtualDisplayMenus::GetHandleObjectTransform() const
{
    const VirtualDisplay* display = Get();
    const std::shared_ptr<InteractiveObject> handle = display ? display->GetHandleObject() : nullptr;
    return handle ? handle->GetTransform() : glm::mat4(1.0f);
}

void VirtualDisplayMenus::SetHandleObjectTransform(const glm::mat4& transform)
{
    if (VirtualDisplay* display = Get())
        display->SetHandleObjectTransform(transform);
}

float VirtualDisplayMenus::GetIntersection(const glm::vec3& origin, const glm::vec3& direction, int controller,
                                           bool menuOpen, bool flag2)
{
    VirtualDisplay* display = Get();
    return display ? display->GetIntersection(origin, direction, controller, menuOpen, flag2).distance : 0.0f;
}

void VirtualDisplayMenus::ChangeWristMenuWidthHeight(float scale)
{
    if (VirtualDisplay* display = Get())
        display->ChangeWristMenuWidthHeight(scale);
}

void VirtualDisplayMenus::SetControllers(TQ::VR::IControllerPtr first, TQ::VR::IControllerPtr second)
{
    if (VirtualDisplay* display = Get())
        display->SetControllers(std::move(first), std::move(second));
}

void VirtualDisplayMenus::SetRadialTransform(const glm::mat4& transform, bool first)
{
    if (VirtualDisplay* display = Get())
        display->SetRadialTransform(transform, first);
}

void VirtualDisplayMenus::SetActiveRadialSections(bool first, int bits)
{
    if (VirtualDisplay* display = Get())
        display->SetActiveRadialSections(first, bits);
}

void VirtualDisplayMenus::SetSelectedRadial(int section, bool first)
{
    if (VirtualDisplay* display = Get())
        display->SetSelectedRadial(section, first);
}
