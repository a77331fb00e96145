#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZvTest
{
// One object a test PACS sends, with the C-STORE request naming it; the request's
// SOP class and instance may differ from the data set's, as a faulty server's would.
struct SentObject
{
    DcmDataset dataset;
    // The transfer syntax it is sent in; the data set must already be in it.
    std::string transferSyntax;
    std::string sopClass;
    std::string sopInstance;
};

struct StoreOutcome
{
    bool associated = false;
    // Whether the C-ECHO sent before the objects was answered with success.
    bool echoed = false;
    // The status of every C-STORE response, in order.
    std::vector<uint16_t> statuses;
};

// Opens a storage association to the loopback port, sends a C-ECHO and then every
// object with its own presentation context, one C-STORE each, and releases. Every
// network wait is bounded by waitSeconds.
StoreOutcome SendObjects(uint16_t port, const std::string& callingAETitle, const std::string& calledAETitle,
                         std::vector<SentObject>& objects, int waitSeconds = 30);
} // namespace ZvTest
