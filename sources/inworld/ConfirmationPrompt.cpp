#include "inworld/ConfirmationPrompt.h"

#include "inworld/DisplayViews.h"

ConfirmationPrompt::ConfirmationPrompt(IPromptPresenter& presenter, IDisplayViews& views)
    : m_presenter(presenter), m_views(views)
{
}

void ConfirmationPrompt::SetTextAndTitle(const std::string& text, const std::string& title)
{
    m_text = text;
    m_title = title;
}

std::function<void()> ConfirmationPrompt::Wrap(const std::function<void()>& callback)
{
    return [this, callback] {
        if (callback)
            callback();
        Reset();
    };
}

void ConfirmationPrompt::Show()
{
    if (m_isShowing)
        return;
    m_isShowing = true;
    m_hasThirdButton = !m_labels[2].empty();
    m_presenter.ShowPrompt(m_text, m_title, m_labels[0], m_labels[1], m_labels[2], m_callbacks[0], m_callbacks[1],
                           m_callbacks[2], m_icon);
}

void ConfirmationPrompt::SetIsShowing(bool showing)
{
    m_isShowing = showing;
    m_views.SetViewVisible(kPromptView, showing);
}

void ConfirmationPrompt::Reset()
{
    m_isShowing = false;
    for (std::function<void()>& callback : m_callbacks)
        callback = nullptr;
    m_icon.reset();
    m_text.clear();
    for (std::string& label : m_labels)
        label.clear();
}
