#include "ipc/ShutDownCommand.h"

#include "ipc/CommandHost.h"

void ShutDownCommand::Execute(const void* /*data*/, size_t /*size*/)
{
    RunAsFrameJob([](IpcCommand& self) {
        // Without a host that closes it, nothing would shut down.
        if (!self.Host().CanCloseApplication())
        {
            self.ReplyAndFinish("Zovista is running without a host that can close it.");
            return;
        }
        // The reply goes out while the host closes the application.
        self.ReplyAndFinish("Zovista is shutting down.");
        self.Host().CloseApplication();
    });
}
