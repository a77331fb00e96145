#include "ipc/ShutDownCommand.h"

#include "ipc/CommandHost.h"

void ShutDownCommand::Execute(const void* /*data*/, size_t /*size*/)
{
    RunAsFrameJob([](IpcCommand& self) {
        // The reply goes out while the host closes the application.
        self.ReplyAndFinish("Zovista is shutting down.");
        self.Host().CloseApplication();
    });
}
