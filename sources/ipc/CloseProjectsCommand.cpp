#include "ipc/CloseProjectsCommand.h"

#include "ipc/CommandHost.h"

void CloseProjectsCommand::Execute(const void* /*data*/, size_t /*size*/)
{
    RunAsCompletion([](IpcCommand& self) {
        self.Host().CloseProjectsAndResetMenus();
        self.ReplyAndFinish("Closed opened projects.");
    });
}
