#include "projectfileio/metadata/ImportTarget.h"

#include "projectfileio/metadata/DBAccessor.h"
#include "tqframework/logging/Logging.h"

namespace ProjectIO
{
bool CanImportInto(const DBAccessor& db, const char* what)
{
    if (db.IsOpen())
        return true;
    LogMessage(LogError, "%s can only be imported into an open project.", what);
    ZVLOG_LOCATION();
    return false;
}
} // namespace ProjectIO
