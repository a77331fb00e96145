#include "ipc/RefreshListsCommand.h"

#include "ipc/CommandHost.h"

void RefreshListsCommand::Execute(const void* /*data*/, size_t /*size*/)
{
    RunAsCompletion([](IpcCommand& self) {
        self.Host().RefreshProjectList();
        self.Host().RefreshPresentationList();
        if (self.Host().IsMainMenuOnTop())
            self.Host().SendGUIAction("mm_refresh_scroll_items");
        self.ReplyAndFinish("Refreshed project and presentation list.");
    });
}
