#pragma once

#include "online/UrlRequest.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace WebUtils
{
// What the three libcurl hooks of a connection work on during one transfer. The
// worker's hooks write it; cancelled, received and percent are also read by other threads.
struct TransferState
{
    explicit TransferState(UrlRequest request) : request(std::move(request)) {}

    // No header lines, not cancelled, nothing received, last activity now.
    void Reset();

    // The trimmed header lines of the current response.
    std::vector<std::string> headerLines;
    std::atomic<bool> cancelled{false};
    // A size probe has had its length and stopped the transfer itself.
    std::atomic<bool> sizeReported{false};
    // Milliseconds of the last header line or body chunk, or of the start.
    uint64_t lastActivity = 0;
    // Milliseconds without activity before the transfer is aborted; 0 never.
    uint64_t inactivityLimit = 0;
    // Shares the response's body file, so body bytes go straight into the response.
    TQ::FileHandle body;
    std::atomic<uint64_t> received{0};
    std::atomic<int> percent{0};
    UrlRequest request;
};
} // namespace WebUtils
