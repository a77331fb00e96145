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
    // True lets any host store into the retrieve folder during a retrieval (a PACS
    // cluster whose storage node is not the queried one); otherwise only the queried
    // server's addresses may.
    static constexpr const char* kRetrieveFromAnyAddressSetting = "dicomRetrieveFromAnyAddress";
    // The retrieve folder, in the local application-data location.
    static constexpr const char* kRetrieveFolder = "TempDCM";
    // The TCP port the server's storage association comes to.
    static constexpr unsigned int kRetrievePort = 1117;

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
    // Copies the study (its Study Instance UID, as a query returns it) of the patient
    // from the server into the emptied retrieve folder, and returns when the retrieval
    // has ended. Reports nothing: the folder holds what arrived, the reasons go to
    // the toolkit's "dcmtk.apps.movescu" logger and a failure to a warning in the log.
    void Load(DicomServerInfo server, const std::string& patientId, const std::string& study);
};
