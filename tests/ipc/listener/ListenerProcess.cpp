// Listens on the channel until its standard input closes, then exits with the number
// of requests that reached the command factory: the listening end of a test that
// needs it in a process of its own, under another user id.
#include "ipc/NNGCommand.h"
#include "ipc/NNGListener.h"

#include <unistd.h>

#include <cstdint>
#include <memory>

int main()
{
    int executed = 0;
    {
        NNGListener listener(nullptr, [&executed](uint32_t, Core*) -> std::shared_ptr<NNGCommand> {
            ++executed;
            return nullptr;
        });
        if (!listener.IsListening())
            return 101;
        char byte = 0;
        while (read(STDIN_FILENO, &byte, 1) > 0)
        {
        }
    }
    return executed;
}
