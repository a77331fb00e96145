#include "toolchain/components/countingtool/CountingToolFeedback.h"

#include "core/Core.h"
#include "inworld/ConfirmationPrompt.h"
#include "inworld/HUD.h"
#include "menustates/MenuStateMachine.h"
#include "toolchain/Tool.h"
#include "toolchain/Toolchain.h"
#include "toolchain/ToolchainServices.h"

#include <memory>

namespace
{
Core* FeedbackCoreOf(const Tool* tool)
{
    return tool ? tool->GetCore() : nullptr;
}
} // namespace

void CoreCountingToolFeedback::ShowMessage(const std::string& text, int durationMs)
{
    const Core* core = FeedbackCoreOf(m_tool);
    if (HUD* hud = core ? core->GetHUD() : nullptr)
        hud->ShowMessage(text, durationMs);
}

void CoreCountingToolFeedback::ShowFrameMessage(const std::string& text)
{
    const Core* core = FeedbackCoreOf(m_tool);
    if (HUD* hud = core ? core->GetHUD() : nullptr)
        hud->ShowFrameMessage(text);
}

ConfirmationPrompt* CoreCountingToolFeedback::GetPrompt()
{
    const Core* core = FeedbackCoreOf(m_tool);
    return core ? core->GetConfirmationPrompt() : nullptr;
}

bool CoreCountingToolFeedback::AskQuestion(const std::string& text, const std::string& title,
                                           const std::string& first, const std::string& second,
                                           const std::string& third, const std::function<void()>& onFirst,
                                           const std::function<void()>& onSecond,
                                           const std::function<void()>& onThird)
{
    const Core* core = FeedbackCoreOf(m_tool);
    MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr;
    return menus && menus->ShowPrompt(text, title, first, second, third, onFirst, onSecond, onThird, nullptr);
}

bool CoreCountingToolFeedback::AreMenusOpen() const
{
    const Core* core = FeedbackCoreOf(m_tool);
    const MenuStateMachine* menus = core ? core->GetMenuStateMachine() : nullptr;
    return menus && menus->AreMenusOpen();
}

void CoreCountingToolFeedback::ShootConfetti()
{
    const std::shared_ptr<Toolchain> toolchain = m_tool ? m_tool->GetToolchain().lock() : nullptr;
    if (IToolchainConfetti* confetti = toolchain ? toolchain->GetServices().confetti : nullptr)
        confetti->ShootConfetti();
}
