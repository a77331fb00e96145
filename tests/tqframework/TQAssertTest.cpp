#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"
#include "tqframework/tqassert.h"

#include <gtest/gtest.h>

using TQ::Platform::MessageBoxButtons;
using TQ::Platform::MessageBoxIcon;
using TQ::Platform::MessageBoxResult;

namespace
{
int g_dumps = 0;
void CountDump() { ++g_dumps; }

// One assertion site, so that Ignore can be seen to silence exactly it.
void FailingSiteA(int value) { ZVASSERT(value == 1, "value was %d", value); }
void FailingSiteB() { ZVASSERT(false, "site b"); }
} // namespace

TEST(TQAssert, FailingSiteLogsDumpsAndAsksWithTheThreeLabels)
{
    ZvTest::LogCapture log;
    ZvTest::ScriptedMessageBoxes boxes({MessageBoxResult::Cancel});
    g_dumps = 0;
    SetDumpLog(&CountDump);
    FailingSiteA(4);
    SetDumpLog(nullptr);

    EXPECT_EQ(g_dumps, 1);
    const std::string text = log.Text();
    EXPECT_NE(text.find("W: " __FILE__), std::string::npos);
    EXPECT_NE(text.find("): value == 1\nFile:" __FILE__ "\nline:"), std::string::npos);
    EXPECT_NE(text.find("W: value was 4\nFile:"), std::string::npos);

    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "value was 4\nvalue == 1 - is false\n");
    EXPECT_EQ(shown[0].caption.rfind("ZVASSERT failed at: " __FILE__ "(", 0), 0u);
    EXPECT_EQ(shown[0].buttons, MessageBoxButtons::YesNoCancel);
    EXPECT_EQ(shown[0].labels, (std::vector<std::string>{"Debug", "Ignore", "Continue"}));
}

TEST(TQAssert, IgnoreSilencesOnlyThatSiteAndContinueKeepsReporting)
{
    ZvTest::LogCapture log;
    ZvTest::ScriptedMessageBoxes boxes({MessageBoxResult::Cancel, MessageBoxResult::No});
    FailingSiteB(); // Continue: still reports next time
    FailingSiteB(); // Ignore
    log.Clear();
    FailingSiteB(); // silent
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(log.Text(), "");

    // Debug without an attached debugger goes on instead of trapping.
    boxes.Push(MessageBoxResult::Yes);
    FailingSiteA(2);
    EXPECT_EQ(boxes.Shown().size(), 3u);
}

TEST(TQAssert, AssertMessageMapsButtonsAndCutsLongMessages)
{
    const struct
    {
        MessageBoxResult button;
        int answer;
    } cases[] = {{MessageBoxResult::Yes, 0}, {MessageBoxResult::No, 1}, {MessageBoxResult::Cancel, 2}};
    for (const auto& c : cases)
    {
        ZvTest::ScriptedMessageBoxes boxes({c.button});
        EXPECT_EQ(AssertMessage("f.cpp", 3, "x", "m"), c.answer);
    }

    ZvTest::ScriptedMessageBoxes boxes;
    const std::string longMessage(5000, 'a');
    AssertMessage("f.cpp", 3, "cond", "%s", longMessage.c_str());
    EXPECT_EQ(boxes.Shown().at(0).text, std::string(2047, 'a') + "\ncond - is false\n");
    EXPECT_EQ(boxes.Shown().at(0).caption, "ZVASSERT failed at: f.cpp(3)");
}

TEST(TQAssert, ErrorAndNotificationDifferOnlyInCaption)
{
    ZvTest::ScriptedMessageBoxes boxes;
    ErrorMessage("disk %s", "full");
    NotificationMessage("disk %s", "full");
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Error");
    EXPECT_EQ(shown[1].caption, "Notification");
    for (const auto& box : shown)
    {
        EXPECT_EQ(box.text, "disk full\n");
        EXPECT_EQ(box.buttons, MessageBoxButtons::Ok);
        EXPECT_EQ(box.icon, MessageBoxIcon::Warning);
    }
}

TEST(TQAssert, AskLabelsItsButtonsAndMapsTheAnswer)
{
    {
        ZvTest::ScriptedMessageBoxes boxes({MessageBoxResult::No});
        EXPECT_EQ(Ask({"Keep", "Drop"}, "Save %d?", 2), 1);
        const auto box = boxes.Shown().at(0);
        EXPECT_EQ(box.caption, "Question");
        EXPECT_EQ(box.buttons, MessageBoxButtons::YesNo);
        EXPECT_EQ(box.icon, MessageBoxIcon::Question);
        EXPECT_EQ(box.labels, (std::vector<std::string>{"Keep", "Drop"}));
    }
    {
        ZvTest::ScriptedMessageBoxes boxes({MessageBoxResult::Cancel});
        EXPECT_EQ(Ask({"a", "b", "c"}, "q"), 2);
        EXPECT_EQ(boxes.Shown().at(0).labels, (std::vector<std::string>{"a", "b", "c"}));
    }
    {
        // One option: the count assertion fires first, then a plain OK box answers -1.
        ZvTest::LogCapture log;
        ZvTest::ScriptedMessageBoxes boxes({MessageBoxResult::Cancel, MessageBoxResult::Ok});
        EXPECT_EQ(Ask({"only"}, "q"), -1);
        const auto shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_NE(shown[0].text.find("Should be 2 or 3"), std::string::npos);
        EXPECT_EQ(shown[1].buttons, MessageBoxButtons::Ok);
    }
}

TEST(TQAssert, WithoutAProviderTheBoxIsLoggedAndAnswersItsDefault)
{
    ZvTest::LogCapture log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(AssertMessage("f.cpp", 9, "y", "msg"), TQ::AssertContinue);
    EXPECT_TRUE(log.Contains("ZVASSERT failed at: f.cpp(9)"));
    // With a sink set, the text is not printed a second time on the standard output.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    TQ::Platform::SetDefaultMessageBoxResult(MessageBoxButtons::YesNo, MessageBoxResult::No);
    EXPECT_EQ(Ask({"a", "b"}, "q"), 1);
    TQ::Platform::SetDefaultMessageBoxResult(MessageBoxButtons::YesNo, MessageBoxResult::Yes);
}
