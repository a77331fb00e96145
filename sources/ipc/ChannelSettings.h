#pragma once

#include <string>

// The address of the local channel and the settings both of its ends read.
namespace ChannelSettings
{
// The logical address scripts and the application agree on.
constexpr const char* kAddress = "ipc:///Zovista";
// Another folder for the channel's socket; empty for the standard per-user folder.
constexpr const char* kFolderSetting = "ipcFolder";
// Seconds a dialer waits for the next reply line before giving up; 0 waits as long
// as the application is connected.
constexpr const char* kReplyTimeoutSetting = "ipcReplyTimeout";
// Seconds a request to open projects waits for the project to become current.
constexpr const char* kOpenProjectWaitSetting = "ipcOpenProjectWait";
constexpr int kDefaultOpenProjectWaitSeconds = 120;
// Seconds a request to record a presentation waits for the recording to begin.
constexpr const char* kRecordingStartWaitSetting = "ipcRecordingStartWait";
constexpr int kDefaultRecordingStartWaitSeconds = 60;

// Both ends wait this long in one receive or send, then look again at whether to go
// on: the listener at its stop flag, both at whether the peer is still there.
constexpr int kReceiveTimeoutMs = 100;
constexpr int kSendTimeoutMs = 100;
// The application holds one connection at a time. A connection that comes while it
// still holds another waits this long for that one to go before it is turned away: a
// program that connects anew for each request finds the previous connection being let
// go, not held.
constexpr int kPeerHandOverMs = 1000;

// The transport address of kAddress; false with the reason when there is no usable
// folder for it.
bool ResolveAddress(std::string& address, std::string& error);
// The folder setting; empty when it is not set.
std::string GetConfiguredFolder();
int GetReplyTimeoutSeconds();
// The named wait in seconds; the default where the setting is missing or not positive.
int GetWaitSeconds(const char* setting, int defaultSeconds);
} // namespace ChannelSettings
