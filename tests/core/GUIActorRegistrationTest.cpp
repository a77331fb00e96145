#include "tqframework/tqgui/GUIActorRegistry.h"
#include "tqframework/profiler/ProfilerLog.h"

#include <gtest/gtest.h>

#include <string>

// The application core registers the GUI actors while the library loads, before the
// host has installed its log sink, so the lines wait in the in-memory log.
TEST(GUIActorRegistration, AllFiveActorsAreRegisteredAtLoadOnceEachInOrder)
{
    // Nothing in this program clears the in-memory log before this test reads it.
    const std::string log = ProfilerLog::Instance().GetText();
    size_t previous = 0;
    for (const char* name :
         {"SlidingButton", "HighlightGrowButton", "VRSelectorButtom", "NavBarButton", "TransparentBackgroundButton"})
    {
        const std::string line = std::string("I: Registered GUI actor ") + name + " class\n";
        const size_t at = log.find(line);
        ASSERT_NE(at, std::string::npos) << name << "\n" << log;
        EXPECT_GE(at, previous) << name;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << name << " registered twice";
        EXPECT_NE(GUIActorRegistry::GetInstance().Find(name), nullptr) << name;
        previous = at;
    }
}
