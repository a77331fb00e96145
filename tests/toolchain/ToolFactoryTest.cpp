#include "toolchain/toolfactory/ToolFactory.h"

#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "toolchain/Tool.h"
#include "toolchain/ToolComponentCreator.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Remembers what it was initialised with and the mode and priority it had then.
class RecordingComponent : public ToolComponent
{
public:
    using ToolComponent::ToolComponent;

    void Init(const pugi::xml_node& element) override
    {
        ++inits;
        tag = element.attribute("tag").as_string("");
        modeAtInit = GetInputMode();
        priorityAtInit = GetPriority();
    }

    int inits = 0;
    std::string tag;
    int modeAtInit = -1;
    int priorityAtInit = -1;
};

// A second registered class, in a slot of its own.
class OtherComponent : public ToolComponent
{
public:
    using ToolComponent::ToolComponent;
};

// Stands in for the toolchain: the factory only keeps a weak reference to it.
std::shared_ptr<Toolchain> MakeToolchainHandle(const std::shared_ptr<int>& owner)
{
    return std::shared_ptr<Toolchain>(owner, static_cast<Toolchain*>(nullptr));
}

bool SameOwner(const std::weak_ptr<Toolchain>& a, const std::shared_ptr<Toolchain>& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

// A resource folder of its own, where each test writes the tool list it reads.
class ToolFactoryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterToolchainClass<RecordingComponent>("RecordingComponent");
        RegisterToolchainClass<OtherComponent>("OtherComponent");
        s_resources = new ZvTest::TempDir();
        TQ::FileSystem::AddResourcesSearchPath(s_resources->Path().string());
    }

    static void TearDownTestSuite()
    {
        delete s_resources;
        s_resources = nullptr;
    }

    void TearDown() override { boost::filesystem::remove(*s_resources / "Toolchain.xml"); }

    void WriteList(const std::string& tools) { ZvTest::WriteFile(*s_resources / "Toolchain.xml", tools); }

    void Load(const std::string& tools)
    {
        WriteList("<tools>" + tools + "</tools>");
        m_factory.LoadToolchain(m_toolchain);
    }

    static ZvTest::TempDir* s_resources;
    std::shared_ptr<int> m_owner = std::make_shared<int>(0);
    std::shared_ptr<Toolchain> m_toolchain = MakeToolchainHandle(m_owner);
    ToolFactory m_factory{nullptr};
};

ZvTest::TempDir* ToolFactoryTest::s_resources = nullptr;
} // namespace

TEST_F(ToolFactoryTest, AnEntryGivesFourToolsWithComponentsOfTheirOwn)
{
    ZvTest::LogCapture log;
    Load(R"(<tool name="Probe" icon="probe.pvr" displayName="The probe" voiceCmd="probe" order="7">
              <description text="Looks closely."/><description text="ignored"/>
              <component class="RecordingComponent" inputmode="queue" priority="5" tag="first"/>
              <component class="NoSuchClass" inputmode="queue" priority="9"/>
              <component class="OtherComponent"/>
            </tool>)");
    // An unknown class is left out without a word.
    EXPECT_EQ(log.Text(), "I: Reading tools list: Toolchain.xml\n");

    const std::shared_ptr<Tool> tools[] = {m_factory.GetSecondaryTool("Probe"), m_factory.GetPrimaryTool("Probe"),
                                           m_factory.GetDisplayTool("Probe", true),
                                           m_factory.GetDisplayTool("Probe", false)};
    const bool handFlags[] = {true, false, true, false};
    std::set<ToolComponent*> components;
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const std::shared_ptr<Tool>& tool = tools[i];
        ASSERT_TRUE(tool);
        EXPECT_EQ(tool->GetName(), "Probe");
        EXPECT_EQ(tool->GetHandFlag(), handFlags[i]);
        EXPECT_EQ(tool->GetOrder(), 7);
        EXPECT_EQ(tool->GetVoiceCommand(), "probe");
        EXPECT_EQ(tool->GetDisplayTexts(), (std::vector<std::string>{"probe.pvr", "The probe", "Looks closely."}));
        EXPECT_TRUE(SameOwner(tool->GetToolchain(), m_toolchain));

        auto* recording = tool->GetComponent<RecordingComponent>();
        auto* other = tool->GetComponent<OtherComponent>();
        ASSERT_NE(recording, nullptr);
        ASSERT_NE(other, nullptr);
        components.insert(recording);
        components.insert(other);
        EXPECT_EQ(recording->GetTool(), tool.get());
        // Init saw the defaults; the list's mode and priority came after it.
        EXPECT_EQ(recording->inits, 1);
        EXPECT_EQ(recording->tag, "first");
        EXPECT_EQ(recording->modeAtInit, ToolComponent::Always);
        EXPECT_EQ(recording->priorityAtInit, 0);
        EXPECT_EQ(recording->GetInputMode(), ToolComponent::Queue);
        EXPECT_EQ(recording->GetPriority(), 5);
        EXPECT_EQ(other->GetInputMode(), ToolComponent::Always);
        EXPECT_EQ(other->GetPriority(), 0);
        // The components are in the dispatch order.
        std::vector<ToolComponent*> order;
        Tool::DispatchInput(tool, [&order](const std::shared_ptr<ToolComponent>& component) {
            order.push_back(component.get());
            return false;
        });
        EXPECT_EQ(order, (std::vector<ToolComponent*>{other, recording}));
    }
    EXPECT_EQ(components.size(), 8u);
    EXPECT_NE(tools[0], tools[2]);

    // The tools hold the toolchain weakly.
    m_toolchain.reset();
    m_owner.reset();
    for (const auto& tool : tools)
        EXPECT_TRUE(tool->GetToolchain().expired());
}

TEST_F(ToolFactoryTest, EntriesReadMissingAttributesAsEmptyAndTheLaterOfOneNameWins)
{
    Load(R"(<tool name="Twice" order="1"><component class="RecordingComponent" tag="a"/></tool>
            <other name="Skipped"/>
            <tool><component class="RecordingComponent" tag="b"/>
                  <component class="RecordingComponent" tag="c"/></tool>
            <tool name="Twice" order="2"><component class="RecordingComponent" tag="d"/></tool>)");

    for (const auto& tool : {m_factory.GetSecondaryTool("Twice"), m_factory.GetPrimaryTool("Twice"),
                             m_factory.GetDisplayTool("Twice", true), m_factory.GetDisplayTool("Twice", false)})
    {
        ASSERT_TRUE(tool);
        EXPECT_EQ(tool->GetOrder(), 2);
        EXPECT_EQ(tool->GetComponent<RecordingComponent>()->tag, "d");
    }
    EXPECT_FALSE(m_factory.GetSecondaryTool("Skipped"));

    // No name, order or texts; two components of one class leave the second in the slot.
    const std::shared_ptr<Tool> unnamed = m_factory.GetPrimaryTool("");
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->GetOrder(), 0);
    EXPECT_EQ(unnamed->GetVoiceCommand(), "");
    EXPECT_EQ(unnamed->GetDisplayTexts(), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(unnamed->GetComponent<RecordingComponent>()->tag, "c");
    EXPECT_EQ(unnamed->GetComponent<RecordingComponent>()->inits, 1);

    // Unknown names change nothing.
    EXPECT_FALSE(m_factory.GetInitialisedSecondaryTool("twice"));
    EXPECT_FALSE(m_factory.GetInitialisedPrimaryTool("Nothing"));
    EXPECT_FALSE(m_factory.GetDisplayTool("Nothing", true));
    EXPECT_EQ(m_factory.GetInitialisedSecondaryTool("Twice"), m_factory.GetSecondaryTool("Twice"));
}

TEST_F(ToolFactoryTest, OnlyTheExactTextQueueGivesQueueMode)
{
    const std::pair<const char*, int> cases[] = {
        {R"(inputmode="queue")", ToolComponent::Queue},   {R"(inputmode="Queue")", ToolComponent::Always},
        {R"(inputmode=" queue")", ToolComponent::Always}, {R"(inputmode="queue ")", ToolComponent::Always},
        {R"(inputmode="always")", ToolComponent::Always}, {R"(inputmode="")", ToolComponent::Always},
        {"", ToolComponent::Always},
    };
    std::string tools;
    for (size_t i = 0; i < std::size(cases); ++i)
        tools += "<tool name=\"T" + std::to_string(i) + "\"><component class=\"OtherComponent\" " + cases[i].first +
                 "/></tool>";
    Load(tools);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const std::shared_ptr<Tool> tool = m_factory.GetSecondaryTool("T" + std::to_string(i));
        ASSERT_TRUE(tool) << cases[i].first;
        EXPECT_EQ(tool->GetComponent<OtherComponent>()->GetInputMode(), cases[i].second) << cases[i].first;
    }
}

TEST_F(ToolFactoryTest, ListToolsLeavesOutOnlyTheToolSelectorAndSortsByOrder)
{
    Load(R"(<tool name="ToolSelector" order="0"/><tool name="toolSelector" order="3"/><tool name="B" order="2"/>
            <tool name="A" order="5"/><tool name="C" order="-1"/><tool name="ToolSelector " order="4"/>)");
    const std::vector<std::pair<std::string, int>> expected = {
        {"C", -1}, {"B", 2}, {"toolSelector", 3}, {"ToolSelector ", 4}, {"A", 5}};
    EXPECT_EQ(m_factory.ListTools(), expected);
}

TEST_F(ToolFactoryTest, AMissingListLogsOnceAndGivesNoTools)
{
    ZvTest::LogCapture log;
    m_factory.LoadToolchain(m_toolchain);
    const std::string text = log.Text();
    EXPECT_EQ(text.rfind("I: Reading tools list: Toolchain.xml\nE: Missing file: Toolchain.xml\nFile:", 0), 0u) << text;
    EXPECT_EQ(text.find("E: Missing file"), text.rfind("E: Missing file"));
    EXPECT_NE(text.find("ToolFactory.cpp\nline:"), std::string::npos) << text;
    EXPECT_TRUE(m_factory.ListTools().empty());
    EXPECT_FALSE(m_factory.GetDisplayTool("", true));
}

TEST_F(ToolFactoryTest, AMalformedListGivesNoToolsAndOneError)
{
    const char* lists[] = {
        R"(<tools><tool name="Early"><component class="OtherComponent"/></tool><tool name="Cut">)",
        R"(<tools><tool name="Early"/></tools><tools>)",
        "",
    };
    for (const char* list : lists)
    {
        SCOPED_TRACE(list);
        ZvTest::LogCapture log;
        WriteList(list);
        ToolFactory factory(nullptr);
        factory.LoadToolchain(m_toolchain);
        EXPECT_FALSE(factory.GetSecondaryTool("Early"));
        EXPECT_FALSE(factory.GetDisplayTool("Early", true));
        EXPECT_TRUE(factory.ListTools().empty());
        const std::string text = log.Text();
        const size_t error = text.find("E: Could not parse Toolchain.xml");
        EXPECT_NE(error, std::string::npos) << text;
        EXPECT_EQ(text.find("E: ", error + 1), std::string::npos) << text;
    }

    // A well-formed document of another root has no tools, and says nothing.
    ZvTest::LogCapture log;
    WriteList(R"(<list><tool name="Early"/></list>)");
    m_factory.LoadToolchain(m_toolchain);
    EXPECT_TRUE(m_factory.ListTools().empty());
    EXPECT_EQ(log.Text(), "I: Reading tools list: Toolchain.xml\n");
}
