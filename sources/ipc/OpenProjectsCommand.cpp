#include "ipc/OpenProjectsCommand.h"

#include "datalibraries/CardRecord.h"
#include "ipc/ChannelSettings.h"
#include "ipc/CommandHost.h"

void OpenProjectsCommand::Execute(const void* data, size_t size)
{
    const std::vector<std::string> fields = SplitFields(PayloadText(data, size), '\t');
    const std::string& first = fields[0];
    const bool hasSecond = fields.size() > 1;
    const std::string second = hasSecond ? fields[1] : std::string();
    if (!Host().HasLibraryEntry(first))
        return ReplyAndFinish("No project named " + first + " was found.");
    if (hasSecond && !Host().HasLibraryEntry(second))
        return ReplyAndFinish("No project named " + second + " was found.");

    CardRecord card;
    card.m_projectName = first;
    card.m_projectName_2 = hasSecond ? second : std::string("\n");
    card.m_has_2 = hasSecond;
    card.m_currentFrame = -1;
    card.m_hasPose = false;
    if (!Host().RestoreCard(card, second))
        return ReplyMissing("menus that open projects");

    RunInBackground([first, second, hasSecond](IpcCommand& self) {
        const std::chrono::seconds limit(ChannelSettings::GetWaitSeconds(
            ChannelSettings::kOpenProjectWaitSetting, ChannelSettings::kDefaultOpenProjectWaitSeconds));
        const bool opened = WaitUntil([&self, &first]() { return self.Host().GetCurrentProjectName() == first; },
                                      std::chrono::milliseconds(10), limit);
        if (!opened)
            return self.ReplyAndFinish("Could not open project " + first + ".");
        self.ReplyAndFinish(hasSecond ? "Opened project " + first + " and project " + second + "."
                                      : "Opened project " + first + ".");
    });
}
