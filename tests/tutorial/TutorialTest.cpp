#include "tutorial/Tutorial.h"

#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace
{
// Records every label asked for.
class FakeLabelTextureFactory : public ILabelTextureFactory
{
public:
    struct Request
    {
        std::string text;
        glm::vec4 textColour;
        glm::vec4 backgroundColour;
        int fontStyle;
        glm::ivec2 size;
        bool flag;
    };

    std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4& textColour,
                                                 const glm::vec4& backgroundColour, int fontStyle, glm::ivec2& size,
                                                 bool flag) override
    {
        requests.push_back({text, textColour, backgroundColour, fontStyle, size, flag});
        return nullptr;
    }

    std::vector<Request> requests;
};

// A resource folder of its own, where each test writes the script it reads.
class TutorialTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_resources = new ZvTest::TempDir();
        TQ::FileSystem::AddResourcesSearchPath(s_resources->Path().string());
    }

    static void TearDownTestSuite()
    {
        delete s_resources;
        s_resources = nullptr;
    }

    void SetUp() override { m_tutorial.SetLabelTextureFactory(&m_labels); }
    void TearDown() override { boost::filesystem::remove(*s_resources / "Tutorial.xml"); }

    void WriteScript(const std::string& text) { ZvTest::WriteFile(*s_resources / "Tutorial.xml", text); }

    void Load(const std::string& steps)
    {
        WriteScript("<tutorial>" + steps + "</tutorial>");
        m_tutorial.Load();
    }

    void ExpectState(bool active, int step, int clock) const
    {
        EXPECT_EQ(m_tutorial.IsActive(), active);
        EXPECT_EQ(m_tutorial.GetCurrentStep(), step);
        EXPECT_EQ(m_tutorial.GetStepTime(), clock);
    }

    static ZvTest::TempDir* s_resources;
    FakeLabelTextureFactory m_labels;
    Tutorial m_tutorial;
};

ZvTest::TempDir* TutorialTest::s_resources = nullptr;
} // namespace

TEST_F(TutorialTest, ATimedStepEndsAtTheFirstUpdatePastItsDuration)
{
    Load(R"(<step name="a" duration="2000" text="First"/><step name="b" duration="1000"/><step endevent="Go"/>)");
    ASSERT_EQ(m_tutorial.GetSteps().size(), 3u);
    m_tutorial.Update(5.0f);
    // The clock runs while inactive; starting resets it.
    ExpectState(false, 0, 5000);
    m_tutorial.Start();
    ExpectState(true, 0, 0);

    m_tutorial.Update(1.0f);
    m_tutorial.Update(0.9999f);
    ExpectState(true, 0, 1999);
    m_tutorial.Update(0.001f);
    ExpectState(true, 0, 2000);
    m_tutorial.Update(0.001f);
    ExpectState(true, 1, 0);
    ASSERT_EQ(m_labels.requests.size(), 4u);
    const FakeLabelTextureFactory::Request& request = m_labels.requests.front();
    EXPECT_EQ(request.text, "First");
    EXPECT_EQ(request.textColour, glm::vec4(255.0f));
    EXPECT_EQ(request.backgroundColour, glm::vec4(0.4f, 0.4f, 0.4f, 0.1f));
    EXPECT_EQ(request.fontStyle, 3);
    EXPECT_EQ(request.size, glm::ivec2(900, 300));
    EXPECT_TRUE(request.flag);

    // A step without text draws nothing, yet its time runs out and events reach it.
    m_tutorial.Update(0.5f);
    m_tutorial.Update(0.5f);
    ExpectState(true, 1, 1000);
    m_tutorial.Update(0.0009f);
    ExpectState(true, 1, 1000);
    m_tutorial.Update(0.002f);
    ExpectState(true, 2, 0);
    EXPECT_EQ(m_labels.requests.size(), 4u);
    m_tutorial.OnEvent("Go");
    ExpectState(false, 0, 0);
}

TEST_F(TutorialTest, TheLastStepEndsTheTutorialAtOnceByItsEventAndAtTheNextUpdateByItsDuration)
{
    Load(R"(<step text="Wait" endevent="TeleportPress" duration="100"><var name="MenuButton" value="1"/></step>)");
    m_tutorial.Start();
    m_tutorial.Update(0.05f);
    m_tutorial.OnEvent("TeleportPress");
    ExpectState(false, 0, 0);

    m_tutorial.Start();
    m_labels.requests.clear();
    m_tutorial.Update(0.2f);
    // Past the last step: still running, with nothing to show or read.
    ExpectState(true, 1, 0);
    EXPECT_FALSE(m_tutorial.GetVar("MenuButton"));
    m_tutorial.OnEvent("TeleportPress");
    ExpectState(true, 1, 0);
    m_tutorial.Update(0.02f);
    ExpectState(false, 0, 0);
    EXPECT_EQ(m_labels.requests.size(), 1u);

    // A running tutorial without steps ends at its first update.
    Load("");
    m_tutorial.Start();
    m_tutorial.Update(0.01f);
    ExpectState(false, 0, 0);
}

TEST_F(TutorialTest, OnlyTheExactEndEventOfARunningTutorialEndsTheStep)
{
    Load(R"(<step endevent="MenuMoveStep"/><step/><step/>)");
    m_tutorial.OnEvent("MenuMoveStep");
    ExpectState(false, 0, 0);

    m_tutorial.Start();
    m_tutorial.Update(0.25f);
    for (const char* other : {"menumovestep", "MenuMoveStep ", "MenuMove", "", "TeleportPress"})
    {
        m_tutorial.OnEvent(other);
        ExpectState(true, 0, 250);
    }
    m_tutorial.OnEvent("MenuMoveStep");
    ExpectState(true, 1, 0);
    // A step without end event takes no event, not even the empty name.
    m_tutorial.OnEvent("");
    m_tutorial.OnEvent("MenuMoveStep");
    ExpectState(true, 1, 0);
}

TEST_F(TutorialTest, VariablesAreTheCurrentStepsOnly)
{
    Load(R"(<step endevent="next">
              <var name="one" value="1"/><var name="t" value="t"/><var name="True" value="True"/>
              <var name="y" value="y"/><var name="Yes" value="Yes"/>
              <var name="zero" value="0"/><var name="no" value="no"/><var name="absent"/>
              <var name="false" value="false"/><var name="space" value=" yes"/>
              <var name="dup" value="yes"/><var name="dup" value="no"/>
              <var name="dup2" value="no"/><var name="dup2" value="yes"/>
            </step>
            <step><var name="other" value="true"/></step>)");
    EXPECT_FALSE(m_tutorial.GetVar("one"));
    m_tutorial.Start();
    for (const char* name : {"one", "t", "True", "y", "Yes", "dup2"})
        EXPECT_TRUE(m_tutorial.GetVar(name)) << name;
    for (const char* name : {"zero", "no", "absent", "false", "space", "dup", "undefined", "ONE"})
        EXPECT_FALSE(m_tutorial.GetVar(name)) << name;

    m_tutorial.OnEvent("next");
    EXPECT_FALSE(m_tutorial.GetVar("one"));
    EXPECT_TRUE(m_tutorial.GetVar("other"));
}

TEST_F(TutorialTest, LoadingReplacesTheStepsAndReturnsToTheFirstKeepingTheActiveFlag)
{
    Load(R"(<step name="a" endevent="e" text="A"/><step name="b" text="B"/>)");
    m_tutorial.Start();
    m_tutorial.OnEvent("e");
    m_tutorial.Update(0.3f);
    ExpectState(true, 1, 300);

    Load(R"(<step name="c" duration="7" text="C" endevent="x"/><other/><step name="d"/>)");
    ExpectState(true, 0, 300);
    ASSERT_EQ(m_tutorial.GetSteps().size(), 2u);
    const TutorialStep& step = m_tutorial.GetSteps()[0];
    EXPECT_EQ(step.name, "c");
    EXPECT_EQ(step.text, "C");
    EXPECT_EQ(step.endEvent, "x");
    EXPECT_EQ(step.duration, 7);
    EXPECT_EQ(m_tutorial.GetSteps()[1].name, "d");
    EXPECT_EQ(m_tutorial.GetSteps()[1].duration, 0);

    // Without a script nothing changes.
    boost::filesystem::remove(*s_resources / "Tutorial.xml");
    m_tutorial.OnEvent("x");
    ZvTest::LogCapture log;
    m_tutorial.Load();
    ExpectState(true, 1, 0);
    EXPECT_EQ(m_tutorial.GetSteps().size(), 2u);
    const std::string text = log.Text();
    EXPECT_EQ(text.rfind("E: Missing file: Tutorial.xml\nFile:", 0), 0u) << text;
    EXPECT_NE(text.find("Tutorial.cpp\nline:"), std::string::npos) << text;
    EXPECT_EQ(text.find("E: Missing"), text.rfind("E: "));
}

TEST_F(TutorialTest, ABrokenScriptLeavesNoSteps)
{
    Load(R"(<step name="a"/>)");
    m_tutorial.Start();
    for (const char* script : {"<tutorial><step name=\"a\"/><step name=\"b\">", "", "<tutorial><step/></tutorial></x>"})
    {
        SCOPED_TRACE(script);
        WriteScript(script);
        ZvTest::LogCapture log;
        m_tutorial.Load();
        EXPECT_TRUE(m_tutorial.GetSteps().empty());
        const std::string text = log.Text();
        EXPECT_EQ(text.rfind("E: Could not parse Tutorial.xml", 0), 0u) << text;
        EXPECT_EQ(text.rfind("E: "), 0u) << text;
    }
    // Another root element is no script, and no error.
    WriteScript(R"(<steps><step name="a"/></steps>)");
    ZvTest::LogCapture log;
    m_tutorial.Load();
    EXPECT_TRUE(m_tutorial.GetSteps().empty());
    EXPECT_EQ(log.Text(), "");
}

TEST_F(TutorialTest, TheStepClockStopsAtItsLimits)
{
    const int32_t most = std::numeric_limits<int32_t>::max();
    for (int i = 0; i < 30; ++i)
        m_tutorial.Update(86400.0f);
    EXPECT_EQ(m_tutorial.GetStepTime(), most);
    m_tutorial.Update(1.0e30f);
    m_tutorial.Update(std::numeric_limits<float>::infinity());
    m_tutorial.Update(std::nanf(""));
    EXPECT_EQ(m_tutorial.GetStepTime(), most);
    m_tutorial.Update(-1.0f);
    EXPECT_EQ(m_tutorial.GetStepTime(), most - 1000);
}

// The application's script uses only the events that the tools raise and the
// variables that they read.
TEST(ShippedTutorial, UsesOnlyTheEventsAndVariablesOfTheTools)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(ZV_ASSETS_DIR "/Tutorial.xml");
    ASSERT_TRUE(parsed) << parsed.description();
    const std::set<std::string> events = {"TeleportPress", "TeleportUnpress", "MenuMoveStep"};
    const std::set<std::string> variables = {"TriggerButton", "MenuButton", "GripButton", "NoObjectMover"};
    int steps = 0;
    for (const pugi::xml_node step : document.child("tutorial").children("step"))
    {
        ++steps;
        const std::string event = step.attribute("endevent").as_string("");
        EXPECT_TRUE(event.empty() || events.count(event)) << event;
        // Every step ends somehow.
        EXPECT_TRUE(!event.empty() || step.attribute("duration").as_int(0) > 0) << step.attribute("name").value();
        for (const pugi::xml_node variable : step.children("var"))
            EXPECT_EQ(variables.count(variable.attribute("name").as_string("")), 1u) << variable.attribute("name").value();
    }
    EXPECT_GT(steps, 0);
}
