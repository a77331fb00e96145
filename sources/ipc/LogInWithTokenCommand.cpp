#include "ipc/LogInWithTokenCommand.h"

#include "ipc/CommandHost.h"

void LogInWithTokenCommand::Execute(const void* data, size_t size)
{
    const std::vector<std::string> words = SplitFields(PayloadText(data, size), ' ');
    if (words.size() < 2)
        return ReplyAndFinish("Authentication needs two words separated by a space.");
    if (!Host().GetTokenLogIn())
        return ReplyMissing("a user authenticator");

    RunAsCompletion([words](IpcCommand& self) {
        ITokenLogIn& accounts = *self.Host().GetTokenLogIn();
        const bool succeeded = accounts.LogInWithToken(words[0], words[1]) == 0;
        self.Reply(succeeded ? "Authentication has succeeded." : "Authentication has failed.");
        // An administrator id only comes with a login that the service accepted.
        if (succeeded && words.size() > 2)
            accounts.SetAdminID(words[2]);
        self.Finish();
    });
}
