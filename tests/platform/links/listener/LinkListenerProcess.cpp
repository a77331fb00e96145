// Listens for links and reads them until its standard input closes, then exits with
// the number of texts it read: the listening end of a test that needs it in a
// process of its own, under another user id.
#include "platform/links/LinkSocket.h"

#include <poll.h>
#include <unistd.h>

#include <string>

int main()
{
    TQ::Platform::LinkListener listener;
    std::string error;
    if (!listener.Start(std::string(), error))
        return 101;
    int read = 0;
    for (;;)
    {
        read += static_cast<int>(listener.Poll().size());
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, 10) > 0)
        {
            char byte = 0;
            if (::read(STDIN_FILENO, &byte, 1) <= 0)
                break;
        }
    }
    return read;
}
