#include "toolchain/components/dvidslicetool/DVIDSliceToolScene.h"

#include "toolchain/Tool.h"
#include "toolchain/components/dvidslicetool/CoreDVIDSliceToolHost.h"

DVIDSliceToolScene::DVIDSliceToolScene(Tool* tool) : DefaultToolScene(tool)
{
}

DVIDSliceToolScene::~DVIDSliceToolScene() = default;

void DVIDSliceToolScene::SetHost(std::shared_ptr<IDVIDSliceToolHost> host)
{
    m_host = std::move(host);
}

IDVIDSliceToolHost& DVIDSliceToolScene::GetHost()
{
    if (!m_host)
        m_host = std::make_shared<CoreDVIDSliceToolHost>(GetTool()->GetCore());
    return *m_host;
}

void DVIDSliceToolScene::Init(const pugi::xml_node& element)
{
    DefaultToolScene::Init(element);
    m_dial.m_slotCount[0] = kDialSlots;
    m_dial.m_velocity[0] = 0.0f;
    m_dial.m_inertia[0] = false;
    m_dial.m_wrap = true;
}

bool DVIDSliceToolScene::Touch(TQ::VR::IController::Button button)
{
    if (button == TQ::VR::IController::Pad)
        m_dial.BeginTouch(GetTool()->GetController());
    return true;
}

bool DVIDSliceToolScene::ButtonTouched(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr,
                                       TQ::VR::IController::Button button)
{
    return Touch(button);
}

bool DVIDSliceToolScene::ButtonUntouched(TQ::VR::IControllerPtr, TQ::VR::IControllerPtr,
                                         TQ::VR::IController::Button button)
{
    return Touch(button);
}

int DVIDSliceToolScene::DialStep(int oldSlot, int newSlot)
{
    if (newSlot == (oldSlot + 1) % kDialSlots)
        return 1;
    if (newSlot == (oldSlot + kDialSlots - 1) % kDialSlots)
        return -1;
    return 0;
}

void DVIDSliceToolScene::Update(float seconds)
{
    DefaultToolScene::Update(seconds);
    m_dial.Update(GetTool()->GetController(), seconds);
    IDVIDSliceToolHost& host = GetHost();
    if (!host.HasMainProject() || !host.IsSliceAnchored())
        return;
    const int slot = m_dial.m_currentSlot[0];
    if (const int step = DialStep(m_lastSlot, slot))
        host.StepSlice(step);
    m_lastSlot = slot;
}
