#pragma once

namespace ProjectIO
{
class DBAccessor;

// Imports write their records straight into the database a store was given; without
// an open one "<what> can only be imported into an open project." is logged and
// false returned.
bool CanImportInto(const DBAccessor& db, const char* what);
} // namespace ProjectIO
