#include "toolchain/ToolchainClassRegistry.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <set>
#include <string>

// The application's tool list builds from classes that exist and holds the tools
// that the application selects by name.
TEST(ShippedToolList, NamesOnlyRegisteredClassesAndTheToolsSelectedByName)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(ZV_ASSETS_DIR "/Toolchain.xml");
    ASSERT_TRUE(parsed) << parsed.description();
    const pugi::xml_node list = document.child("tools");
    ASSERT_TRUE(list);

    std::set<std::string> names;
    for (const pugi::xml_node tool : list.children("tool"))
    {
        const std::string name = tool.attribute("name").as_string("");
        EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
        EXPECT_TRUE(tool.child("component")) << name;
        for (const pugi::xml_node component : tool.children("component"))
        {
            const std::string className = component.attribute("class").as_string("");
            EXPECT_NE(FindToolchainClass(className), nullptr) << name << ": " << className;
        }
    }
    for (const char* selected : {"None", "CutplaneTool", "transformTool"})
        EXPECT_EQ(names.count(selected), 1u) << selected;
}
