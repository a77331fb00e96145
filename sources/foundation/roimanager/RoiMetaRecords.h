#pragma once

#include "foundation/roimanager/ROIManager.h"
#include "projectfileio/metadata/DBAccessor.h"
#include "projectfileio/metadata/DBValueCodec.h"
#include "tqframework/logging/Logging.h"

#include <string>
#include <utility>
#include <vector>

// Every saved region stored under the key prefix (a full key such as
// "default::roiMeta::"), with its key, in key order. Empty values are skipped; a
// value too short for a region is logged and skipped, so one damaged record does
// not hide the others. Defined here so that the project container, which lists
// region ids, reads regions the same way as the region store without linking it.
inline bool ReadRoiMetaRecords(const ProjectIO::DBAccessor& db, const std::string& prefix,
                               std::vector<std::pair<std::string, ROIManager::RoiMeta>>& records)
{
    records.clear();
    return db.ForEachWithPrefix(prefix, [&records](const std::string& key, const char* value, size_t size) {
        if (size == 0)
            return;
        if (size < size_t(ROIManager::RoiMeta::kStoredSize))
        {
            LogMessage(LogError, "The region record %s holds %zu bytes instead of %d; it is skipped.", key.c_str(),
                       size, ROIManager::RoiMeta::kStoredSize);
            return;
        }
        ROIManager::RoiMeta region;
        ProjectIO::DBValueCodec::Decode(value, size, region);
        records.emplace_back(key, region);
    });
}
