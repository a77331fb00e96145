#include "ConfigTestSupport.h"

#include "configsettings/ConfigValueText.h"
#include "configsettings/VariableConfigurations.h"

#include "support/LogCapture.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <vector>

using ZvTest::LoadFromString;
using ZvTest::SaveToString;

namespace
{
uint32_t IndependentHash(const std::string& name)
{
    XXH32_state_t* state = XXH32_createState();
    XXH32_reset(state, 19088743u);
    XXH32_update(state, name.data(), name.size());
    const uint32_t hash = XXH32_digest(state);
    XXH32_freeState(state);
    return hash;
}
} // namespace

TEST(ConfigValueText, WritesEachTypeInItsExactForm)
{
    glm::mat3 m3;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m3[column][row] = static_cast<float>(column * 3 + row);
    glm::mat4 m4(1.0f);
    m4[3] = glm::vec4(5.0f, 6.0f, 7.0f, 1.0f); // translation lives in the last column

    const std::vector<std::pair<std::string, std::string>> cases = {
        {ConfigValueText::ToText(true), "True"},
        {ConfigValueText::ToText(false), "False"},
        {ConfigValueText::ToText(-3), "-3"},
        {ConfigValueText::ToText(0.1f), "0.100000"},
        {ConfigValueText::ToText(0.0000004f), "0.000000"},
        {ConfigValueText::ToText(-2.5f), "-2.500000"},
        {ConfigValueText::ToText(glm::vec2(0.5f, -1.0f)), "0.500000 -1.000000"},
        {ConfigValueText::ToText(glm::vec3(1.0f, 2.0f, 3.0f)), "1.000000 2.000000 3.000000"},
        {ConfigValueText::ToText(glm::vec4(1.0f, 2.0f, 3.0f, 4.0f)), "1.000000 2.000000 3.000000 4.000000"},
        {ConfigValueText::ToText(glm::quat(1.0f, 0.0f, 0.0f, 0.0f)), "1.000000 0.000000 0.000000 0.000000"},
        {ConfigValueText::ToText(glm::quat(0.5f, 0.1f, 0.2f, 0.3f)), "0.500000 0.100000 0.200000 0.300000"},
        {ConfigValueText::ToText(m3), "0.000000 1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 7.000000 8.000000"},
        {ConfigValueText::ToText(m4), "1.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 "
                                      "0.000000 0.000000 1.000000 0.000000 5.000000 6.000000 7.000000 1.000000"},
        {ConfigValueText::ToText(std::string("a <b> & \"c\"")), "a <b> & \"c\""},
        {ConfigValueText::ToText(1e30f), "1000000015047466219876688855040.000000"},
    };
    for (const auto& [got, expected] : cases)
        EXPECT_EQ(got, expected);
}

TEST(ConfigValueText, ReadsLenientlyAndStopsAtTheTokensPresent)
{
    VariableConfigurations store;
    LoadFromString(store, ZvTest::ConfigDocument("<int name=\"a\" value=\"  42abc\"/>\n"
                                   "<int name=\"b\" value=\"abc\"/>\n"
                                   "<int name=\"c\" value=\"-17\"/>\n"
                                   "<float name=\"f\" value=\" 1.5cm\"/>\n"
                                   "<vec2 name=\"v2\" value=\"0.5 0.25 7\"/>\n"
                                   "<vec3 name=\"short\" value=\"4\"/>\n"
                                   "<vec4 name=\"v4\" value=\"\t1\n2  3 4 \"/>\n"
                                   "<quat name=\"q\" value=\"0.5 0.1 0.2 0.3\"/>\n"
                                   "<quat name=\"qShort\" value=\"\"/>\n"
                                   "<mat3 name=\"m3Short\" value=\"2 9\"/>\n"
                                   "<mat4 name=\"m4Short\" value=\"x\"/>\n"));

    const auto get = [&](auto& map, const char* name) { return map.at(VariableConfigurations::HashName(name)); };
    EXPECT_EQ(get(store.m_ints, "a"), 42);
    EXPECT_EQ(get(store.m_ints, "b"), 0);
    EXPECT_EQ(get(store.m_ints, "c"), -17);
    EXPECT_FLOAT_EQ(get(store.m_floats, "f"), 1.5f);
    EXPECT_EQ(get(store.m_vec2s, "v2"), glm::vec2(0.5f, 0.25f));
    EXPECT_EQ(get(store.m_vec3s, "short"), glm::vec3(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(get(store.m_vec4s, "v4"), glm::vec4(1.0f, 2.0f, 3.0f, 4.0f));
    const glm::quat q = get(store.m_quats, "q");
    EXPECT_FLOAT_EQ(q.w, 0.5f);
    EXPECT_FLOAT_EQ(q.x, 0.1f);
    EXPECT_FLOAT_EQ(q.z, 0.3f);
    // Missing components keep the neutral value: identity rotation, identity matrix.
    EXPECT_EQ(get(store.m_quats, "qShort"), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    glm::mat3 expected3(1.0f);
    expected3[0][0] = 2.0f;
    expected3[0][1] = 9.0f;
    EXPECT_EQ(get(store.m_mat3s, "m3Short"), expected3);
    glm::mat4 expected4(1.0f);
    expected4[0][0] = 0.0f; // the one token present reads as 0
    EXPECT_EQ(get(store.m_mat4s, "m4Short"), expected4);
}

TEST(ConfigValueText, BoolAcceptsFourTextsAndAssertsOnAnyOther)
{
    const struct
    {
        const char* text;
        bool value;
        bool asserts;
    } cases[] = {{"True", true, false}, {"1", true, false},   {"False", false, false},
                 {"0", false, false},   {"true", false, true}, {"", false, true}};
    for (const auto& c : cases)
    {
        ZvTest::LogCapture log;
        ZvTest::ScriptedMessageBoxes boxes; // answers Continue
        bool value = !c.value;
        ConfigValueText::FromText(c.text, value);
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(boxes.Shown().size(), c.asserts ? 1u : 0u) << c.text;
        const std::string message = std::string("Wrong string value for Bool variable. Got ") + c.text +
                                    ", expected \"True\" or \"False\"";
        EXPECT_EQ(log.Contains(message), c.asserts) << log.Text();
    }
}

TEST(VariableConfigurations, EmptyStoreSavesOnlyTheRoot)
{
    VariableConfigurations store;
    EXPECT_EQ(SaveToString(store), "<?xml version=\"1.0\"?>\n<config />\n");
}

TEST(VariableConfigurations, SavedDocumentGroupsByTypeAndSortsByNameHash)
{
    VariableConfigurations store;
    const std::vector<std::string> names = {"zeta", "alpha", "mid", "GrabMove", "grabMove", "b", "assistedTracingCh.L"};
    // Set in reverse type order so that insertion order cannot produce the layout.
    for (const auto& name : names)
        store.SetVariable(name.c_str(), std::string("s") + name, store.m_strings);
    store.SetVariable("m4", glm::mat4(1.0f), store.m_mat4s);
    store.SetVariable("m3", glm::mat3(1.0f), store.m_mat3s);
    store.SetVariable("q", glm::quat(1.0f, 0.0f, 0.0f, 0.0f), store.m_quats);
    store.SetVariable("v4", glm::vec4(1.0f), store.m_vec4s);
    store.SetVariable("v3", glm::vec3(1.0f), store.m_vec3s);
    store.SetVariable("v2", glm::vec2(1.0f), store.m_vec2s);
    for (const auto& name : names)
        store.SetVariable(name.c_str(), 0.5f, store.m_floats);
    store.SetVariable("count", 3, store.m_ints);
    for (const auto& name : names)
        store.SetVariable(name.c_str(), true, store.m_bools);

    const std::string text = SaveToString(store);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(text.c_str()));
    const std::vector<std::string> typeOrder = {"bool", "int",  "float", "vec2", "vec3",
                                                "vec4", "quat", "mat3",  "mat4", "string"};
    size_t typeIndex = 0;
    uint32_t previousHash = 0;
    std::vector<std::string> boolNames;
    for (const pugi::xml_node& element : document.child("config").children())
    {
        const std::string type = element.name();
        const auto position = std::find(typeOrder.begin(), typeOrder.end(), type);
        ASSERT_NE(position, typeOrder.end()) << type;
        const size_t index = static_cast<size_t>(position - typeOrder.begin());
        ASSERT_GE(index, typeIndex) << "type " << type << " out of order";
        const uint32_t hash = IndependentHash(element.attribute("name").value());
        if (index == typeIndex)
        {
            EXPECT_GT(hash, previousHash) << element.attribute("name").value();
        }
        typeIndex = index;
        previousHash = hash;
        if (type == "bool")
            boolNames.push_back(element.attribute("name").value());
    }
    EXPECT_EQ(typeIndex, typeOrder.size() - 1);
    EXPECT_EQ(boolNames.size(), names.size());

    // Element form: tab indent, name before value, attribute text escaped.
    store.SetVariable("quote", std::string("a<b&\"c\""), store.m_strings);
    EXPECT_NE(SaveToString(store).find("\n\t<string name=\"quote\" value=\"a&lt;b&amp;&quot;c&quot;\" />\n"),
              std::string::npos);
}

TEST(VariableConfigurations, LoadingMergesAndSkipsWhatItDoesNotKnow)
{
    VariableConfigurations store;
    store.SetVariable("kept", 7, store.m_ints);
    LoadFromString(store, ZvTest::ConfigDocument("<int name=\"twice\" value=\"1\"/>\n"
                                   "<unknown name=\"u\" value=\"1\"/>\n"
                                   "<int name=\"twice\" value=\"2\"/>\n"
                                   "<string name=\"noValue\"/>\n"
                                   "<float value=\"3\"/>\n"
                                   "<bool name=\"twice\" value=\"True\"/>\n"));
    const auto key = [](const char* name) { return VariableConfigurations::HashName(name); };
    EXPECT_EQ(store.m_ints.at(key("kept")), 7);
    EXPECT_EQ(store.m_ints.at(key("twice")), 2);
    EXPECT_TRUE(store.m_bools.at(key("twice"))); // each type is its own namespace
    EXPECT_EQ(store.m_strings.at(key("noValue")), "");
    EXPECT_FLOAT_EQ(store.m_floats.at(key("")), 3.0f);
    EXPECT_EQ(store.m_ints.size(), 2u);
    EXPECT_EQ(store.m_names.count(key("u")), 0u);

    // Broken documents change nothing.
    const std::string before = SaveToString(store);
    for (const std::string& broken :
         {std::string(), std::string("not xml at all"), std::string("<config><int name=\"x\" value=\"1\">"),
          std::string("<other><int name=\"x\" value=\"1\"/></other>")})
    {
        LoadFromString(store, broken);
        EXPECT_EQ(SaveToString(store), before) << broken;
    }
}

TEST(VariableConfigurations, EveryTypeSurvivesASaveAndLoad)
{
    VariableConfigurations first;
    glm::mat4 m4(1.0f);
    m4[3] = glm::vec4(-1.25f, 2.5f, 3.75f, 1.0f);
    first.SetVariable("b", true, first.m_bools);
    first.SetVariable("i", -12345, first.m_ints);
    first.SetVariable("f", 0.125f, first.m_floats);
    first.SetVariable("v2", glm::vec2(1.5f, -2.0f), first.m_vec2s);
    first.SetVariable("v3", glm::vec3(0.0f, 1.5f, -1.0f), first.m_vec3s);
    first.SetVariable("v4", glm::vec4(1.0f, 0.5f, 0.25f, 0.0f), first.m_vec4s);
    first.SetVariable("q", glm::quat(0.5f, 0.5f, -0.5f, 0.5f), first.m_quats);
    first.SetVariable("m3", glm::mat3(2.0f), first.m_mat3s);
    first.SetVariable("m4", m4, first.m_mat4s);
    first.SetVariable("s", std::string("Stereo for PC <&>"), first.m_strings);

    VariableConfigurations second;
    LoadFromString(second, SaveToString(first));
    EXPECT_EQ(second.m_bools, first.m_bools);
    EXPECT_EQ(second.m_ints, first.m_ints);
    EXPECT_EQ(second.m_floats, first.m_floats);
    EXPECT_EQ(second.m_vec2s, first.m_vec2s);
    EXPECT_EQ(second.m_vec3s, first.m_vec3s);
    EXPECT_EQ(second.m_vec4s, first.m_vec4s);
    EXPECT_EQ(second.m_quats, first.m_quats);
    EXPECT_EQ(second.m_mat3s, first.m_mat3s);
    EXPECT_EQ(second.m_mat4s, first.m_mat4s);
    EXPECT_EQ(second.m_strings, first.m_strings);
    EXPECT_EQ(second.m_names, first.m_names);
    EXPECT_EQ(SaveToString(second), SaveToString(first));
}

// A save into the user's text edits it where it stands: each case sets "count"
// (an int) to 4 over a file and expects exactly the text given.
TEST(VariableConfigurations, SavingIntoAUsersFileEditsOnlyWhatChanged)
{
    const struct
    {
        const char* what;
        std::string file;
        std::string expected;
    } cases[] = {
        {"the value is replaced in its own quotes, the rest stays",
         "<?xml version=\"1.0\"?>\n<!-- mine -->\n<config>\n  <bool name='on' value='yes'/>\n"
         "  <int name='count' value='03'/> <!-- why -->\n</config>\n<!-- after -->\n",
         "<?xml version=\"1.0\"?>\n<!-- mine -->\n<config>\n  <bool name='on' value='yes'/>\n"
         "  <int name='count' value='4'/> <!-- why -->\n</config>\n<!-- after -->\n"},
        {"the same value in another spelling stays",
         "<config><int name=\"count\" value=\"+4xyz\"></int></config>",
         "<config><int name=\"count\" value=\"+4xyz\"></int></config>"},
        {"the later of two elements is the one read and changed",
         "<config>\r\n\t<int name=\"count\" value=\"1\"/>\r\n\t<int name=\"count\" value=\"2\"/>\r\n</config>\r\n",
         "<config>\r\n\t<int name=\"count\" value=\"1\"/>\r\n\t<int name=\"count\" value=\"4\"/>\r\n</config>\r\n"},
        {"an element without a value gets one",
         "<config>\n<int name=\"count\" />\n</config>\n",
         "<config>\n<int name=\"count\" value=\"4\" />\n</config>\n"},
        {"a missing one is added at the end, line ends and indent as the file's",
         "\xEF\xBB\xBF<config>\r\n    <bool name=\"on\" value=\"True\"/>\r\n</config>",
         "\xEF\xBB\xBF<config>\r\n    <bool name=\"on\" value=\"True\"/>\r\n    <int name=\"count\" value=\"4\" />\r\n"
         "</config>"},
        {"a root without children opens for it", "<config/>",
         "<config>\n\t<int name=\"count\" value=\"4\" />\n</config>"},
        {"a file that is no configuration document gives a new one", "not xml",
         "<?xml version=\"1.0\"?>\n<config>\n\t<int name=\"count\" value=\"4\" />\n</config>\n"},
    };
    for (const auto& c : cases)
    {
        VariableConfigurations store;
        LoadFromString(store, c.file);
        store.SetVariable("count", 4, store.m_ints);
        EXPECT_EQ(store.SaveInto(c.file), c.expected) << c.what;
    }

    // Texts that need escaping are read back as they were set, whatever the quotes.
    VariableConfigurations store;
    const std::string file = "<config><string name='s' value='old'/></config>";
    LoadFromString(store, file);
    const std::string awkward = "a'b\"c<d>&e\tf\ng";
    store.SetVariable("s", awkward, store.m_strings);
    store.SetVariable("new", awkward, store.m_strings);
    VariableConfigurations reread;
    LoadFromString(reread, store.SaveInto(file));
    EXPECT_EQ(reread.m_strings.at(VariableConfigurations::HashName("s")), awkward);
    EXPECT_EQ(reread.m_strings.at(VariableConfigurations::HashName("new")), awkward);
}
