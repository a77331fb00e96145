#pragma once

#include <cstdint>
#include <string>

// Where the local message channel's socket lives. A logical address such as
// "ipc:///Zovista" names a socket file in a folder that only the current user can
// enter, so that other users on the machine can neither connect nor put a socket of
// their own in its place.
namespace TQ::Platform
{
// Names another folder for every channel of the process; it wins over the setting.
constexpr const char* kIpcFolderVariable = "ZV_IPC_FOLDER";

// The transport address of the socket that the logical address names, e.g.
// "ipc:///run/user/1000/Zovista". The folder is, in this order: the environment
// variable above, configuredFolder (a setting; empty for none), $XDG_RUNTIME_DIR,
// else "zovista-<uid>" in the temporary folder. A folder that does not exist is
// made with mode 0700; one that is not a directory of this user, or that others
// may enter, is refused. False with the reason when no usable folder is found or
// the logical address is not "ipc:///" followed by one name.
bool ResolveIpcAddress(const std::string& logicalAddress, const std::string& configuredFolder, std::string& address,
                       std::string& error);

// The effective user id of this process, which a peer of the channel must share.
uint64_t GetCurrentUserId();
} // namespace TQ::Platform
