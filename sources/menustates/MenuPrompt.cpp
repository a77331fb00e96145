// The prompt: one question with two or three answers, or one timed message, in view 7.

#include "menustates/MenuHost.h"
#include "menustates/MenuStateMachine.h"

#include "taskmanager/taskmanager.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqmaterials/Material.h"

namespace
{
constexpr const char* kPromptFile = "Prompt.xml";
constexpr const char* kOptionButtons[] = {"Option1Button", "Option2Button", "Option3Button"};
constexpr const char* kOptionLabels[] = {"option1Label", "option2Label", "option3Label"};

// View heights, as fractions of the display's height.
constexpr float kQuestionHeight = 0.175f;
constexpr float kQuestionWithIconHeight = 0.2625f;
constexpr float kMessageHeight = 0.06f;

// Button widths and the second button's left edge, in points.
struct AnswerLayout
{
    float width;
    float secondLeft;
};
constexpr AnswerLayout kTwoAnswers{400.0f, 500.0f};
constexpr AnswerLayout kThreeAnswers{270.0f, 355.0f};

void SetPromptText(GUIElement* element, const std::string& text)
{
    if (auto* label = dynamic_cast<GUILabel*>(element))
        label->SetText(text, true);
}

void SetShown(GUIElement* element, bool shown)
{
    if (element)
        element->SetVisible(shown);
}

// The picture goes into the first texture slot of the element's material; an
// element loaded without a material cannot show one.
void SetFirstTexture(GUIElement* element, const TQ::TexturePtr& texture)
{
    const TQ::MaterialInstancePtr& instance = element->GetProxy().GetMaterialInstance();
    if (!instance)
        return;
    std::vector<TQ::TexturePtr>& textures = instance->GetTextures();
    if (textures.empty())
        textures.push_back(texture);
    else
        textures[0] = texture;
}
} // namespace

bool MenuStateMachine::ShowPrompt(const std::string& text, const std::string& title, const std::string& caption1,
                                  const std::string& caption2, const std::string& caption3,
                                  const std::function<void()>& answer1, const std::function<void()>& answer2,
                                  const std::function<void()>& answer3, const std::shared_ptr<TQ::Texture>& icon)
{
    // Without its document no answer could ever come back.
    if (!m_prompt || m_host.IsVirtualDisplayViewVisible(kPromptView))
        return false;
    m_messageTimer = -1.0f;
    GUIElement* buttons[3];
    for (int i = 0; i < 3; ++i)
        buttons[i] = PanelElement(m_prompt.get(), kPromptFile, kOptionButtons[i]);
    SetShown(buttons[0], true);
    SetShown(buttons[1], true);
    m_promptCallbacks = {answer1, answer2, answer3};

    const bool third = static_cast<bool>(answer3);
    SetShown(buttons[2], third);
    const AnswerLayout& layout = third ? kThreeAnswers : kTwoAnswers;
    if (buttons[0])
        buttons[0]->SetLayoutAnchor(LayoutAnchor::Width, LayoutAnchor::Pt, layout.width);
    if (buttons[1])
    {
        buttons[1]->SetLayoutAnchor(LayoutAnchor::Width, LayoutAnchor::Pt, layout.width);
        buttons[1]->SetLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Pt, layout.secondLeft);
    }

    SetPromptText(PanelElement(m_prompt.get(), kPromptFile, "promptLabel"), text);
    SetPromptText(PanelElement(m_prompt.get(), kPromptFile, "promptTitle"), title);
    const std::string* captions[] = {&caption1, &caption2, &caption3};
    for (int i = 0; i < 3; ++i)
        SetPromptText(PanelElement(m_prompt.get(), kPromptFile, kOptionLabels[i]), *captions[i]);

    if (GUIElement* picture = PanelElement(m_prompt.get(), kPromptFile, "Icon"))
    {
        if (icon)
            SetFirstTexture(picture, icon);
        picture->SetVisible(icon != nullptr);
    }

    m_host.SetVirtualDisplayPromptHeight(icon ? kQuestionWithIconHeight : kQuestionHeight);
    m_host.ShowVirtualDisplayView(kPromptView);
    return true;
}

bool MenuStateMachine::ShowMessage(const std::string& title, float seconds)
{
    if (!m_prompt || m_host.IsVirtualDisplayViewVisible(kPromptView))
        return false;
    m_messageTimer = seconds;
    SetPromptText(PanelElement(m_prompt.get(), kPromptFile, "promptTitle"), title);
    SetPromptText(PanelElement(m_prompt.get(), kPromptFile, "promptLabel"), "");
    for (const char* name : kOptionButtons)
        SetShown(PanelElement(m_prompt.get(), kPromptFile, name), false);
    SetShown(PanelElement(m_prompt.get(), kPromptFile, "Icon"), false);
    m_host.SetVirtualDisplayPromptHeight(kMessageHeight);
    m_host.ShowVirtualDisplayView(kPromptView);
    return true;
}

void MenuStateMachine::AnswerPrompt(int answer)
{
    m_host.HideVirtualDisplayView(kPromptView);
    const std::function<void()>& callback = m_promptCallbacks[static_cast<size_t>(answer)];
    // Never inside the dispatch that delivered the click: the answer may show a new
    // prompt or change the panels.
    if (callback)
        TaskManager::GetInstance().PushMainThreadJob(new MainThreadJob(callback));
}
