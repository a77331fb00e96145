#pragma once

#include "inworld/ConfirmationPrompt.h"

class Core;

// How the confirmation prompt shows its question: through the menus' prompt view.
class CorePromptPresenter : public IPromptPresenter
{
public:
    explicit CorePromptPresenter(Core& core) : m_core(core) {}

    void ShowPrompt(const std::string& text, const std::string& title, const std::string& firstLabel,
                    const std::string& secondLabel, const std::string& thirdLabel, const std::function<void()>& first,
                    const std::function<void()>& second, const std::function<void()>& third,
                    const std::shared_ptr<TQ::Texture>& icon) override;

private:
    Core& m_core;
};
