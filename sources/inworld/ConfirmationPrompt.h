#pragma once

#include <functional>
#include <memory>
#include <string>

class IDisplayViews;

namespace TQ
{
class Texture;
}

// Lays a question out in the prompt document and shows the prompt view.
class IPromptPresenter
{
public:
    virtual ~IPromptPresenter() = default;
    // Two buttons when the third callback is empty, three otherwise; no picture when
    // the icon is empty. Does nothing while the prompt view is already visible.
    virtual void ShowPrompt(const std::string& text, const std::string& title, const std::string& firstLabel,
                            const std::string& secondLabel, const std::string& thirdLabel,
                            const std::function<void()>& first, const std::function<void()>& second,
                            const std::function<void()>& third, const std::shared_ptr<TQ::Texture>& icon) = 0;
};

// The one pending question to the user in VR: a title, a text, up to three labelled
// choices with their callbacks and an optional picture. A tool fills it and shows it;
// the chosen callback runs and the prompt empties itself for the next question.
// Frame thread only.
class ConfirmationPrompt
{
public:
    static constexpr int kPromptView = 7;

    ConfirmationPrompt(IPromptPresenter& presenter, IDisplayViews& views);

    void SetTextAndTitle(const std::string& text, const std::string& title);
    // The same, under the name the tools call it by: the text first.
    void SetTitleAndText(const std::string& text, const std::string& title) { SetTextAndTitle(text, title); }
    void SetFirstButtonLabel(const std::string& label) { m_labels[0] = label; }
    void SetSecondButtonLabel(const std::string& label) { m_labels[1] = label; }
    void SetThirdButtonLabel(const std::string& label) { m_labels[2] = label; }
    // A choice runs its callback, then empties the prompt; an empty callback just
    // empties it.
    void SetFirstButtonCallback(const std::function<void()>& callback) { m_callbacks[0] = Wrap(callback); }
    void SetSecondButtonCallback(const std::function<void()>& callback) { m_callbacks[1] = Wrap(callback); }
    void SetThirdButtonCallback(const std::function<void()>& callback) { m_callbacks[2] = Wrap(callback); }
    void SetIcon(const std::shared_ptr<TQ::Texture>& icon) { m_icon = icon; }
    void SetButtonImage(const std::shared_ptr<TQ::Texture>& icon) { SetIcon(icon); }

    // One question at a time: ignored while one is showing.
    void Show();
    // False dismisses the prompt without an answer and hides its view.
    void SetIsShowing(bool showing);
    bool GetIsShowing() const { return m_isShowing; }
    bool HasThirdButton() const { return m_hasThirdButton; }
    // Empties all but the title.
    void Reset();

    const std::string& GetText() const { return m_text; }
    const std::string& GetTitle() const { return m_title; }
    const std::string& GetLabel(int index) const { return m_labels[index]; }
    bool HasCallback(int index) const { return bool(m_callbacks[index]); }
    const std::shared_ptr<TQ::Texture>& GetIcon() const { return m_icon; }

private:
    std::function<void()> Wrap(const std::function<void()>& callback);

    IPromptPresenter& m_presenter;
    IDisplayViews& m_views;
    bool m_isShowing = false;
    bool m_hasThirdButton = false;
    std::function<void()> m_callbacks[3];
    std::shared_ptr<TQ::Texture> m_icon;
    std::string m_text;
    std::string m_title;
    std::string m_labels[3];
};
