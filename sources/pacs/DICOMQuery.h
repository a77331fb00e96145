#pragma once

#include "pacs/DicomEntry.h"
#include "pacs/DicomServerInfo.h"

#include <vector>

// The host's way to PACS servers: the server list kept in the configuration, and the
// study search. It holds no data; every call runs to its end on the calling thread
// and builds and tears down its own association.
class DICOMQuery
{
public:
    // The server list as JSON text.
    static constexpr const char* kServerListSetting = "dicomServerJsonStr";
    // The engine's own AE title: the calling AE title of every association.
    static constexpr const char* kAETitleSetting = "aeTitle";
    // Seconds a DIMSE exchange may wait for the server before the query gives up.
    static constexpr const char* kDimseTimeoutSetting = "dicomDimseTimeout";

    // The stored list in its order. Text that is empty or not JSON gives an empty
    // list; an entry with a member that is an array or an object is left out, with a
    // log line.
    std::vector<DicomServerInfo> LoadServers();
    // Replaces the stored list, saves the configuration and tells its listeners.
    void SaveServers(std::vector<DicomServerInfo> servers);
    // Verifies the server and asks it for every study that matches the filter, at the
    // STUDY level of the Study Root model. The studies come in the order the server
    // sent them; the list is empty when nothing matched or the exchange failed (the
    // reason goes to the toolkit's "dcmtk.dcmnet" logger).
    std::vector<DicomEntry> Query(DicomServerInfo server, const DicomEntry& filter);
};
