#pragma once

#include "foundation/voxels/DataProvider.h"

#include <string>
#include <vector>

// A handle over a new DICOM series reader opened on the files. The handle holds
// the reader whether or not any file could be read; an unreadable list gives a
// reader of size 0.
DataProvider OpenDICOMs(const std::vector<std::string>& files);
