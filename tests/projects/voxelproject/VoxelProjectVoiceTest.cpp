#include "projects/voxelproject/VoxelProject.h"

#include "foundation/countingpointmanager/CountingPointManager.h"
#include "foundation/pointtracemanager/PointTraceManager.h"
#include "foundation/swcmanager/SWCManager.h"
#include "projects/IProjectHost.h"
#include "support/ScriptedRecogniser.h"
#include "tqframework/events/EventManager.h"
#include "voicecommands/VoiceCommandManager.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

namespace
{
// The projects' host: a voice command manager, the event manager and the room switch.
struct VoiceHost : IProjectHost
{
    VoiceHost()
    {
        voice.Init([this] { return std::make_unique<ZvTest::ScriptedRecogniser>(phrases); });
    }
    bool HasGraphics() const override { return false; }
    VoiceCmd::VoiceCommandManager* GetVoiceCommandManager() override { return &voice; }
    TQ::EventManager* GetEventManager() override { return &events; }
    bool GetRoomVisible() const override { return roomVisible; }
    void SetRoomVisible(bool visible) override { roomVisible = visible; }

    // Hears the phrase and runs the frame that turns it into a command.
    void Say(const std::string& phrase)
    {
        phrases.push_back(phrase);
        voice.Update(0.016f, &events);
    }
    std::string ProjectGrammar() { return voice.BuildContextGrammar(BaseProject::kVoiceContext)->RuleToString(true); }

    std::deque<std::string> phrases;
    TQ::EventManager events;
    VoiceCmd::VoiceCommandManager voice;
    bool roomVisible = true;
};

TEST(VoxelProjectVoice, VocabularyFollowsTheChannelColours)
{
    VoiceHost host;
    auto project = std::make_unique<VoxelProject>(&host, false);
    project->Init();
    EXPECT_EQ(host.ProjectGrammar(), "public <DenseVoxelViewer> = ((annotation|room)|(white|green|blue|violet))");

    project->SetColorIdForChannel(0, ChannelColors::LightBlue);
    EXPECT_EQ(host.ProjectGrammar(), "public <DenseVoxelViewer> = ((annotation|room)|(light blue|green|blue|violet))");
    // The colour pattern follows too: the old name is no command any more.
    const bool greenBefore = project->GetChannelSwitch(1);
    host.Say("white");
    host.Say("light blue");
    EXPECT_TRUE(project->GetChannelSwitch(0)) << "light blue switches channel 0";
    EXPECT_EQ(project->GetChannelSwitch(1), greenBefore);

    // A closed project's vocabulary lapses from the context.
    project.reset();
    EXPECT_EQ(host.ProjectGrammar(), "public <DenseVoxelViewer> = ");
    host.Say("room");
    EXPECT_TRUE(host.roomVisible) << "no receiver is left";
}

TEST(VoxelProjectVoice, SpokenCommandsReachTheProject)
{
    VoiceHost host;
    VoxelProject project(&host, false);
    project.Init();

    host.Say("room");
    EXPECT_FALSE(host.roomVisible);
    host.Say("room");
    EXPECT_TRUE(host.roomVisible);

    // "annotation" flips the skeletons, the count display and the trace points.
    const bool skeletons = project.GetSWCManager()->GetShowSWC();
    const bool count = project.GetCountingPointManager()->GetShowCount();
    const bool points = project.GetPointTraceManager()->GetShowPoints();
    host.Say("annotation");
    EXPECT_NE(project.GetSWCManager()->GetShowSWC(), skeletons);
    EXPECT_NE(project.GetCountingPointManager()->GetShowCount(), count);
    EXPECT_NE(project.GetPointTraceManager()->GetShowPoints(), points);

    // Every channel of the spoken colour switches, and only those.
    project.SetColorIdForChannel(2, ChannelColors::Green);
    const bool before[4] = {project.GetChannelSwitch(0), project.GetChannelSwitch(1), project.GetChannelSwitch(2),
                            project.GetChannelSwitch(3)};
    host.Say("green");
    EXPECT_EQ(project.GetChannelSwitch(0), before[0]);
    EXPECT_NE(project.GetChannelSwitch(1), before[1]);
    EXPECT_NE(project.GetChannelSwitch(2), before[2]);
    EXPECT_EQ(project.GetChannelSwitch(3), before[3]);
    host.Say("purple");
    EXPECT_EQ(project.GetChannelSwitch(1), !before[1]);
}
} // namespace
