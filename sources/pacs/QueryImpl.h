#pragma once

#include "pacs/DicomEntry.h"
#include "pacs/DicomServerInfo.h"

#include <vector>

class DcmDataset;

// The network side of a study search: one association to the server, a C-ECHO,
// then a Study Root C-FIND with the identifier. Appends one entry per study the
// server returned to results. A failed step is logged to "dcmtk.dcmnet" and the
// steps after it fail in turn, so a failure leaves results as they were.
void QueryImpl(DicomServerInfo server, DcmDataset identifier, std::vector<DicomEntry>* results);
