#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/ofstd/ofstring.h>

class OFLogger;

// The PACS retrieval's logger ("dcmtk.apps.movescu") and output folder (".").
// Both exist from load on; obtaining the logger is DCMTK's first use of its
// logging, which sets up DCMTK's default console logging.
OFLogger& RetrieveDICOMLogger();
OFString& RetrieveDICOMOutputDirectory();
