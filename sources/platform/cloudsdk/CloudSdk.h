#pragma once

namespace CloudSdk
{
// The process-wide options of the cloud layer. The log level counts as the cloud
// provider's SDKs count it: 0 off, 1 fatal, 2 error, 3 warning, 4 information,
// 5 debug, 6 trace.
struct SdkOptions
{
    int logLevel = 0;
    // Prefix of the layer's own log lines.
    const char* logPrefix = "aws_sdk_";
};

// Holds libcurl's global state for the layer from start-up to shut-down; clients
// made outside that window hold it themselves. Calls must pair.
void InitAPI(const SdkOptions& options);
void ShutdownAPI(const SdkOptions& options);

// The level given to the last InitAPI (0 before and after).
int GetLogLevel();
} // namespace CloudSdk
