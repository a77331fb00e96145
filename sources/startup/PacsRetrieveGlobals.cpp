#include "startup/PacsRetrieveGlobals.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/ofstd/ofstring.h>

namespace
{
OFLogger s_retrieveLogger = OFLog::getLogger("dcmtk.apps.movescu");
OFString s_retrieveOutputDirectory = ".";
} // namespace

OFLogger& RetrieveDICOMLogger()
{
    return s_retrieveLogger;
}

OFString& RetrieveDICOMOutputDirectory()
{
    return s_retrieveOutputDirectory;
}
