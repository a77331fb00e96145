#pragma once

#include "foundation/roimanager/ROIManager.h"
#include "projectfileio/metadata/DBAccessor.h"

#include <string>
#include <utility>
#include <vector>

// Every saved region stored under the key prefix (a full key such as
// "default::roiMeta::"), with its key, in key order; empty values are skipped and a
// value too short for a region throws the serialisation error. Defined here so that
// the project container, which lists region ids, reads regions the same way as the
// region store without linking it.
inline bool ReadRoiMetaRecords(const ProjectIO::DBAccessor& db, const std::string& prefix,
                               std::vector<std::pair<std::string, ROIManager::RoiMeta>>& records)
{
    return db.ReadAll(prefix, records);
}
