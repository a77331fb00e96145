#pragma once

#include "startup/PacsRetrieveGlobals.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>

// The largest PDU a retrieval receives, on its request and its storage association.
inline constexpr long kRetrieveMaxReceivePdu = 16384;

// Where every message of a retrieval goes.
inline OFLogger& RetrieveLog()
{
    return RetrieveDICOMLogger();
}

// Whether messages are dumped in full rather than summed up in one line.
inline bool RetrieveDebugEnabled()
{
    return RetrieveLog().isEnabledFor(OFLogger::DEBUG_LOG_LEVEL);
}
