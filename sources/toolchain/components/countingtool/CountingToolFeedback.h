#pragma once

#include <functional>
#include <string>

class ConfirmationPrompt;
class Tool;

// What the counting tool shows the user outside its own controller screen: head-up
// messages, the confirmation prompt, the menus' question prompt and the confetti.
// Frame thread only.
class ICountingToolFeedback
{
public:
    virtual ~ICountingToolFeedback() = default;
    virtual void ShowMessage(const std::string& text, int durationMs) = 0;
    // Shown in the next drawing only; callers repeat it every frame.
    virtual void ShowFrameMessage(const std::string& text) = 0;
    // The one confirmation prompt; null where there is none.
    virtual ConfirmationPrompt* GetPrompt() = 0;
    // A question on the menus' prompt with up to three answers; false while another
    // question is up.
    virtual bool AskQuestion(const std::string& text, const std::string& title, const std::string& first,
                             const std::string& second, const std::string& third, const std::function<void()>& onFirst,
                             const std::function<void()>& onSecond, const std::function<void()>& onThird) = 0;
    virtual bool AreMenusOpen() const = 0;
    virtual void ShootConfetti() = 0;
};

// The feedback through the tool's Core (its head-up display, confirmation prompt and
// menus) and the toolchain's confetti; what is missing is skipped.
class CoreCountingToolFeedback : public ICountingToolFeedback
{
public:
    explicit CoreCountingToolFeedback(Tool* tool) : m_tool(tool) {}

    void ShowMessage(const std::string& text, int durationMs) override;
    void ShowFrameMessage(const std::string& text) override;
    ConfirmationPrompt* GetPrompt() override;
    bool AskQuestion(const std::string& text, const std::string& title, const std::string& first,
                     const std::string& second, const std::string& third, const std::function<void()>& onFirst,
                     const std::function<void()>& onSecond, const std::function<void()>& onThird) override;
    bool AreMenusOpen() const override;
    void ShootConfetti() override;

private:
    Tool* m_tool;
};
