#include "core/CorePromptPresenter.h"

#include "core/Core.h"
#include "menustates/MenuStateMachine.h"

void CorePromptPresenter::ShowPrompt(const std::string& text, const std::string& title, const std::string& firstLabel,
                                     const std::string& secondLabel, const std::string& thirdLabel,
                                     const std::function<void()>& first, const std::function<void()>& second,
                                     const std::function<void()>& third, const std::shared_ptr<TQ::Texture>& icon)
{
    MenuStateMachine* menus = m_core.GetMenuStateMachine();
    if (menus && menus->ShowPrompt(text, title, firstLabel, secondLabel, thirdLabel, first, second, third, icon))
        return;
    // The question was refused (another is up): it is dropped, and the next one may
    // show instead of waiting for an answer that cannot come.
    if (ConfirmationPrompt* prompt = m_core.GetConfirmationPrompt())
        prompt->Reset();
}
