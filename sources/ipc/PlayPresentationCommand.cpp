#include "ipc/PlayPresentationCommand.h"

#include "ipc/CommandHost.h"

void PlayPresentationCommand::Execute(const void* data, size_t size)
{
    const std::string name = SplitFields(PayloadText(data, size), '\t')[0];
    const bool stopOnly = name == " ";
    if (!HasPresentationManagers())
        return;
    if (!stopOnly && !Host().GetPresentationLibrary()->HasFile(name + ".zvp"))
        return ReplyAndFinish("No presentation named " + name + " was found.");

    RunAsCompletion([name, stopOnly](IpcCommand& self) {
        IPresentationPlayer& player = *self.Host().GetPresentationPlayer();
        if (player.GetState() != 0)
        {
            player.StopPlaying(false);
            self.Host().GetNarrationPlayer()->StopPlaying();
            self.Reply("The current presentation is stopped.");
        }
        if (!stopOnly)
            self.Reply(player.PlayPresentation(name, 0) ? "Started playing presentation " + name
                                                        : "Failed to play " + name);
        self.Finish();
    });
}
