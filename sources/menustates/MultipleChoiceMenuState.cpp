#include "menustates/MultipleChoiceMenuState.h"

#include "menustates/MenuStateMachine.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUILoader.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqtextengine/TextEngine.h"

namespace
{
constexpr const char* kChoiceMenuFile = "MultipleChoiceMenu.xml";
constexpr const char* kChoiceItemFile = "MultipleChoiceItemTemplate.xml";
constexpr const char* kChoiceQuestionFile = "MultipleChoiceQuestionItemTemplate.xml";
constexpr const char* kChoiceLineBreak = "<n>";

std::unique_ptr<GUIElement> LoadChoiceTemplate(const char* file)
{
    std::unique_ptr<GUIElement> loaded(GUILoader::GetInstance().LoadDOC(file));
    if (!loaded)
        LogMessage(LogError, "The template \"%s\" could not be loaded", file);
    return loaded;
}

// Changes the anchor of that kind, or adds it when the element has none.
void PlaceChoiceAnchor(GUIElement& element, int kind, float value)
{
    for (const LayoutAnchor& anchor : element.GetLayoutAnchors())
        if (anchor.kind == kind)
        {
            element.SetLayoutAnchor(kind, LayoutAnchor::Pt, value);
            return;
        }
    element.AddLayoutAnchor(kind, LayoutAnchor::Pt, value);
}

std::unique_ptr<GUIElement> PlacedChoiceCopy(const GUIElement& source, float top)
{
    std::unique_ptr<GUIElement> copy(source.CloneTree());
    // A loaded document fills its parent; the copy takes only the list's anchors.
    copy->ClearLayoutAnchors();
    copy->AddLayoutAnchor(LayoutAnchor::Left, LayoutAnchor::Abs, 0.0f);
    copy->AddLayoutAnchor(LayoutAnchor::Top, LayoutAnchor::Pt, top);
    copy->AddLayoutAnchor(LayoutAnchor::Right, LayoutAnchor::Abs, 0.0f);
    return copy;
}

int CountChoiceLineBreaks(const std::string& text)
{
    int count = 0;
    for (size_t at = text.find(kChoiceLineBreak); at != std::string::npos; at = text.find(kChoiceLineBreak, at + 3))
        ++count;
    return count;
}
} // namespace

MultipleChoiceMenuState::MultipleChoiceMenuState(MenuStateMachine* machine)
    : MenuState(machine), m_itemTemplate(LoadChoiceTemplate(kChoiceItemFile)), m_questionTemplate(LoadChoiceTemplate(kChoiceQuestionFile))
{
}

MultipleChoiceMenuState::~MultipleChoiceMenuState()
{
    m_answerCallback = nullptr;
    m_actions.clear();
}

void MultipleChoiceMenuState::Enter()
{
    RegisterActionReceiver();
    m_document.reset(GUILoader::GetInstance().LoadDOC(kChoiceMenuFile));
    if (!m_document)
        LogMessage(LogError, "The menu \"%s\" could not be loaded", kChoiceMenuFile);
    BindAction("multiple_choice_action",
               [this](const TQ::BasicEvents::GUIAction& event) { OnAnswer(event.argument); });
}

void MultipleChoiceMenuState::OnAnswer(const std::string& answer)
{
    if (!m_answerCallback)
    {
        LogMessage(LogWarning, "An answer was chosen before the question had a callback");
        return;
    }
    // A copy: the callback may replace itself or pop this state.
    const AnswerCallback callback = m_answerCallback;
    callback(answer);
}

void MultipleChoiceMenuState::SetQuestion(const std::vector<std::string>& answers, const std::string& question)
{
    m_answers = answers;
    m_question = question;
    m_laidOutSize.reset();
    auto* list = m_document ? dynamic_cast<GUIScrollWindow*>(m_document->FindChild("ScrollList")) : nullptr;
    if (!list || !m_itemTemplate || !m_questionTemplate)
    {
        LogMessage(LogError, "The multiple-choice menu lacks its list or its templates");
        return;
    }
    while (list->GetChildCount() > 0)
    {
        GUIElement* item = list->RemoveChild(list->GetChild(0));
        item->UnregisterEvents();
        m_retiredItems.emplace_back(item);
    }

    list->AddChild(PlacedChoiceCopy(*m_questionTemplate, 0.0f).release());
    for (size_t i = 0; i < m_answers.size(); ++i)
    {
        std::unique_ptr<GUIElement> item = PlacedChoiceCopy(*m_itemTemplate, kItemPitch * static_cast<float>(i + 1));
        if (GUIElement* button = item->FindChild("MultipleChoiceItem"))
        {
            if (auto* letter = dynamic_cast<GUILabel*>(button->FindChild("ThumbnailText")))
                letter->SetText("<b>" + std::string(1, static_cast<char>('A' + i)) + "</b>", true);
            if (auto* widget = dynamic_cast<GUIWidget*>(button))
                widget->SetArgument(m_answers[i]);
        }
        list->AddChild(item.release());
    }
    list->SetScrollingLength(kItemPitch * static_cast<float>(m_answers.size() + 1));
    list->SetSnapInterval(kItemPitch);
    if (TQ::EventManager* manager = GetEventManager(); manager && !IsPaused())
        m_document->RegisterEvents(manager, MenuStateMachine::kMenuStateChannel);
}

void MultipleChoiceMenuState::Update(float dt)
{
    (void)dt;
    m_retiredItems.clear();
    GUIElement* list = m_document ? m_document->FindChild("ScrollList") : nullptr;
    if (!list)
        return;
    const glm::vec2 size = list->GetHalfSize();
    if (m_laidOutSize && *m_laidOutSize == size)
        return;
    m_laidOutSize = size;
    LayOutItems(*list);
}

void MultipleChoiceMenuState::LayOutItems(GUIElement& list)
{
    TextEngine& text = TextEngine::GetInstance();
    const int32_t style = text.GetFontStyleIndex("Medium");
    // Widths are in points: wrap at one pixel per point.
    const glm::ivec2 dpi = text.GetDPI();
    text.SetDPI(72, 72);

    float offset = 10.0f;
    size_t index = 0;
    list.ForEachChild([&](GUIElement* item) {
        const bool isQuestion = index == 0;
        const std::string* shown = isQuestion ? &m_question : index <= m_answers.size() ? &m_answers[index - 1] : nullptr;
        ++index;
        GUIElement* gray = item->FindChild("Gray");
        GUIElement* body = item->FindChild(isQuestion ? "QuestionItem" : "MultipleChoiceItem");
        auto* label = dynamic_cast<GUILabel*>(item->FindChild(isQuestion ? "QuestionLabel" : "ButtonLabel"));
        if (!shown || !gray || !body || !label)
            return;
        const glm::vec2 units = gray->GetUnitsPerPixel();
        float width = units.x > 0.0f ? gray->GetHalfSize().x / units.x * gray->GetPointsPerPixel().x * 2.0f : 0.0f;
        if (!isQuestion)
            width -= 50.0f;
        const std::string wrapped = text.GetWordWrappedString(*shown, static_cast<int32_t>(width), style);
        label->SetTextAndSize(wrapped, style, true);

        const float height = 65.0f + 30.0f * static_cast<float>(CountChoiceLineBreaks(wrapped));
        if (!isQuestion)
            if (GUIElement* container = item->FindChild("ThumbnailContainer"))
                PlaceChoiceAnchor(*container, LayoutAnchor::Height, height);
        PlaceChoiceAnchor(*body, LayoutAnchor::Height, height);
        PlaceChoiceAnchor(*gray, LayoutAnchor::Height, height);
        PlaceChoiceAnchor(*item, LayoutAnchor::Top, offset);
        offset += height + 20.0f;
    });
    text.SetDPI(dpi.x, dpi.y);

    if (auto* scroll = dynamic_cast<GUIScrollWindow*>(&list))
    {
        scroll->SetScrollingLength(offset);
        if (index > 0)
            scroll->SetSnapInterval(offset / static_cast<float>(index));
    }
}
