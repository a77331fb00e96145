#pragma once

#include "desktopwindow/DesktopWindow.h"

#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUIWidget.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtextengine/TextLayout.h"
#include "virtualdisplay/VirtualDisplay.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace ZvTest
{
// The window's size as `zovista view` opens it.
constexpr int kViewWidth = 1200;
constexpr int kViewHeight = 799;
// The height, in the window's pixels, below which a line of text no longer reads.
constexpr int kReadableHeight = 8;

namespace Reading
{
// A label's words as they are drawn, without the markup.
inline std::string Words(const GUILabel& label)
{
    return TextLayout::VisibleForm(label.GetText());
}

inline bool HasLetterOrDigit(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Whether an element stands whole inside the part of its view that its scroll
// window (if any) shows.
inline bool InsideItsClip(const GUIElement& element)
{
    const glm::vec2 lo = element.GetCentre() - element.GetHalfSize() * 0.99f;
    const glm::vec2 hi = element.GetCentre() + element.GetHalfSize() * 0.99f;
    return element.IsPointInClip(lo.x, lo.y) && element.IsPointInClip(hi.x, hi.y);
}

inline bool Overlap(const GUIElement& a, const GUIElement& b)
{
    const glm::vec2 d = glm::abs(a.GetCentre() - b.GetCentre());
    const glm::vec2 reach = a.GetHalfSize() + b.GetHalfSize() - glm::vec2(1e-4f);
    return d.x < reach.x && d.y < reach.y;
}

inline bool Contains(const GUIElement& outer, const GUIElement& inner)
{
    const glm::vec2 lo = inner.GetCentre() - inner.GetHalfSize();
    const glm::vec2 hi = inner.GetCentre() + inner.GetHalfSize();
    const glm::vec2 olo = outer.GetCentre() - outer.GetHalfSize();
    const glm::vec2 ohi = outer.GetCentre() + outer.GetHalfSize();
    constexpr float kSlack = 1e-4f;
    return lo.x >= olo.x - kSlack && lo.y >= olo.y - kSlack && hi.x <= ohi.x + kSlack && hi.y <= ohi.y + kSlack;
}

// The shown labels with words and the shown controls (labels and widgets) of a
// document, in the part of the view that shows them, each control with the
// elements that hold it.
struct Parts
{
    std::vector<GUILabel*> labels;
    struct Control
    {
        GUIElement* element;
        std::vector<const GUIElement*> holders;
    };
    std::vector<Control> controls;
};

inline void Collect(GUIElement& element, const GUIElement& root, const char* skip, std::vector<const GUIElement*>& holders,
             Parts& parts)
{
    if (!element.IsVisible() || (skip && element.GetName() == skip))
        return;
    if (InsideItsClip(element))
    {
        if (auto* label = dynamic_cast<GUILabel*>(&element))
        {
            if (HasLetterOrDigit(Words(*label)))
            {
                parts.labels.push_back(label);
                parts.controls.push_back({label, holders});
            }
        }
        else if (dynamic_cast<GUIWidget*>(&element) && &element != &root)
            parts.controls.push_back({&element, holders});
    }
    holders.push_back(&element);
    for (size_t i = 0; i < element.GetChildCount(); ++i)
        Collect(*element.GetChild(i), root, skip, holders, parts);
    holders.pop_back();
}

inline bool Holds(const Reading::Parts::Control& inner, const GUIElement& outer)
{
    return std::find(inner.holders.begin(), inner.holders.end(), &outer) != inner.holders.end();
}

} // namespace Reading

// The words of a menu as a person reads them in the window that `zovista view`
// opens: every label with words read in the window's pixels.
class WordsTest : public DesktopWindowTest
{
protected:
    void SetUp() override
    {
        DesktopWindowTest::SetUp();
        glfwSetWindowSize(m_window, kViewWidth, kViewHeight);
        Frames(3);
    }
    void TearDown() override
    {
        glfwSetWindowSize(m_window, kWidth, kHeight);
        Frames(3);
        DesktopWindowTest::TearDown();
    }

    // Every label of the document with words stands at least kReadableHeight pixels
    // high in the window, its words fit its own rectangle, and no two of the
    // document's controls lie over each other but where one holds the other.
    void ExpectReadable(const char* what, GUIElement& document, int view, int slot = -1, const char* skip = nullptr)
    {
        SCOPED_TRACE(what);
        Reading::Parts parts;
        std::vector<const GUIElement*> holders;
        Reading::Collect(document, document, skip, holders, parts);
        ASSERT_FALSE(parts.labels.empty());
        MoveTo({2.0f, 2.0f});
        Frames(2);
        // The words are what changes when every label is hidden for one drawing.
        const Picture window = Window();
        SavePicture(window, std::string("words-") + what);
        for (GUILabel* label : parts.labels)
            label->SetVisible(false);
        const Picture blank = Window();
        for (GUILabel* label : parts.labels)
            label->SetVisible(true);
        const GUILayoutContext surface = GetCore()->GetVirtualDisplay()->GetSurface(view);
        TextEngine& text = TextEngine::GetInstance();
        const glm::ivec2 dpi = text.GetDPI();
        text.SetDPI(72, 72);
        for (GUILabel* label : parts.labels)
        {
            const std::string words = Reading::Words(*label);
            SCOPED_TRACE(label->GetName() + " \"" + words + "\"");
            const PixelRect r = InWindowOf(view, *label, slot);
            const int height = TextHeight(window, blank, {r.corner - 2, r.size + 4});
            EXPECT_GE(height, kReadableHeight) << "too small to read";
            const glm::ivec2 size = text.MeasureString(label->GetText(), label->GetColor(), label->GetStyleIndex());
            const PixelRect own = OnSurface(*label, surface);
            EXPECT_LE(size.x, own.size.x + 1) << "its words leave its rectangle";
        }
        text.SetDPI(dpi.x, dpi.y);
        for (size_t i = 0; i < parts.controls.size(); ++i)
            for (size_t j = i + 1; j < parts.controls.size(); ++j)
            {
                const Reading::Parts::Control& a = parts.controls[i];
                const Reading::Parts::Control& b = parts.controls[j];
                if (Reading::Holds(b, *a.element))
                    EXPECT_TRUE(Reading::Contains(*a.element, *b.element)) << b.element->GetName() << " leaves " << a.element->GetName();
                else if (Reading::Holds(a, *b.element))
                    EXPECT_TRUE(Reading::Contains(*b.element, *a.element)) << a.element->GetName() << " leaves " << b.element->GetName();
                else
                    EXPECT_FALSE(Reading::Overlap(*a.element, *b.element)) << a.element->GetName() << " lies over " << b.element->GetName();
            }
    }


    // The message the head-up display shows stands whole in the window: its letters
    // drawn across the middle, none of them near the window's left or right edge,
    // where a message wider than the view is cut (a cut may fall between two words,
    // so the letters' reach is read, not only the edge's pixels).
    void ExpectMessageWhole(const std::string& what)
    {
        SCOPED_TRACE(what);
        const Picture window = Window();
        SavePicture(window, "message-" + what);
        const glm::ivec2 band(0, window.height / 4);
        const glm::ivec2 bandSize(window.width, window.height / 2);
        EXPECT_GT(window.Count(band, bandSize, IsWhite), 200) << "its letters are drawn";
        constexpr int kMargin = 24;
        EXPECT_EQ(window.Count(band, {kMargin, bandSize.y}, IsWhite), 0) << "letters at the left edge";
        EXPECT_EQ(window.Count({window.width - kMargin, band.y}, {kMargin, bandSize.y}, IsWhite), 0)
            << "letters at the right edge";
    }
};
} // namespace ZvTest
