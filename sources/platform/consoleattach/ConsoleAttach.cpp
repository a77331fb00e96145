#include "platform/consoleattach/ConsoleAttach.h"

#include "tqframework/logging/Logging.h"

namespace TQ::Platform
{
void AttachConsole()
{
    LogMessage(LogInfo, "Console: the standard streams stay those of the parent process");
}
} // namespace TQ::Platform
