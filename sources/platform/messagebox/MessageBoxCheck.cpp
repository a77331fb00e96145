#include "platform/messagebox/MessageBoxCheck.h"

#include "platform/knownfolders/KnownFolders.h"
#include "tqframework/logging/Logging.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace TQ::Platform
{
namespace
{
// The value names whose boxes the user asked not to see again, one per line.
boost::filesystem::path ChoicesFile()
{
    return GetKnownFolder(KnownFolder::RoamingAppData) / "Zovista" / "dontShowAgain.txt";
}

bool IsPlainName(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_';
    });
}

bool IsRemembered(const std::string& name)
{
    std::ifstream in(ChoicesFile().string());
    for (std::string line; std::getline(in, line);)
        if (line == name)
            return true;
    return false;
}

void Remember(const std::string& name)
{
    boost::system::error_code error;
    boost::filesystem::create_directories(ChoicesFile().parent_path(), error);
    std::ofstream out(ChoicesFile().string(), std::ios::app);
    out << name << '\n';
    if (!out)
        LogMessage(LogWarning, "The choice not to show \"%s\" again could not be kept in %s", name.c_str(),
                   ChoicesFile().string().c_str());
}
} // namespace

int MessageBoxCheck(MessageBoxRequest request, int defaultResult, const std::string& valueName)
{
    const bool plain = IsPlainName(valueName);
    if ((plain && IsRemembered(valueName)) || !HasMessageBoxCallback())
        return defaultResult;
    request.buttons = MessageBoxButtons::YesNo;
    request.dontShowAgain = std::make_shared<bool>(false);
    const MessageBoxResult answer = ShowMessageBox(request);
    if (plain && *request.dontShowAgain)
        Remember(valueName);
    switch (answer)
    {
    case MessageBoxResult::Yes:
        return kMessageBoxCheckYes;
    case MessageBoxResult::No:
        return kMessageBoxCheckNo;
    default:
        return defaultResult;
    }
}
} // namespace TQ::Platform
