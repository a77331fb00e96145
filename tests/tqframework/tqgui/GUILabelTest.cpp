#include "tqframework/tqgui/GUILabel.h"

#include "tqframework/tqgui/GUITestSupport.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace
{
// The point handed to the text engine lies where the alignment puts the text: the
// left, middle or right of the label's rectangle across, its bottom, middle or top
// down. Points are counted from the surface's top-left corner.
TEST(GUILabelPlacement, TheTextPointFollowsTheAlignment)
{
    const struct
    {
        int32_t alignment;
        glm::vec2 point;
    } cases[] = {
        {0, {50.0f, 90.0f}},
        {TextEngine::LEFT | TextEngine::BOTTOM, {50.0f, 90.0f}},
        {TextEngine::HCENTER, {80.0f, 90.0f}},
        {TextEngine::RIGHT, {110.0f, 90.0f}},
        {TextEngine::VCENTER, {50.0f, 70.0f}},
        {TextEngine::TOP, {50.0f, 50.0f}},
        {TextEngine::HCENTER | TextEngine::VCENTER, {80.0f, 70.0f}},
        {TextEngine::RIGHT | TextEngine::TOP, {110.0f, 50.0f}},
    };
    for (const auto& c : cases)
    {
        // 0.6 x 0.4 GUI units, 0.5 from the surface's left and top edges; 100 pixels
        // per GUI unit and two points per pixel.
        GUILabel label;
        ZvTest::Place(label, 0.5f, 0.5f, 0.6f, 0.4f);
        label.SetAlignment(c.alignment);
        label.UpdateLayout(GUILayoutContext{1.0f, 1.0f, 200, 200, 2.0f, 2.0f}, 0.0f, true);
        const glm::vec2 point = label.GetTextPosition();
        EXPECT_NEAR(point.x, 2.0f * c.point.x, 1e-3f) << c.alignment;
        EXPECT_NEAR(point.y, 2.0f * c.point.y, 1e-3f) << c.alignment;
    }
}

// The sliders move a knob through its first layout anchor: in every menu the
// application ships, that anchor is the knob's left edge.
TEST(ShippedMenus, EverySliderKnobIsPlacedByItsLeftEdge)
{
    const boost::filesystem::path menus = boost::filesystem::path(ZV_ASSETS_DIR) / "Menus";
    int knobs = 0;
    for (const auto& entry : boost::filesystem::directory_iterator(menus))
    {
        if (entry.path().extension() != ".xml")
            continue;
        pugi::xml_document document;
        ASSERT_TRUE(document.load_file(entry.path().c_str())) << entry.path();
        for (const pugi::xpath_node& found : document.select_nodes("//element[contains(@class, 'Slider')]"))
        {
            const std::string cls = found.node().attribute("class").as_string();
            if (cls.find("Multi") != std::string::npos)
                continue; // the multi sliders' knobs are added at run time
            for (const pugi::xml_node& knob : found.node().children("element"))
            {
                ++knobs;
                const pugi::xml_attribute first = knob.child("position").first_attribute();
                EXPECT_EQ(std::string(first.name()).rfind("left.", 0), 0u)
                    << entry.path().filename() << ": " << knob.attribute("name").as_string();
            }
        }
    }
    EXPECT_GT(knobs, 20);
}
} // namespace
