#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>

#include <cstddef>
#include <string>

namespace ZvTest
{
// One 16-bit CT slice of patient "P1", study "1.2.840.1", 16 rows of pixelCount / 16
// columns, at position z = slice; an empty uid leaves SOPInstanceUID out.
DcmDataset CtDataset(const std::string& uid, size_t pixelCount = 16 * 16, int slice = 0);
} // namespace ZvTest
