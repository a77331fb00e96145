#pragma once

#include "projectfileio/metadata/DBAccessor.h"

namespace ProjectIO
{
// Annotation files go through a store of their own, loaded from the selected
// experiment's records for this one call and dropped after it.
template <typename Store, typename Operation>
bool WithFreshStore(const DBAccessor& db, Operation operation)
{
    Store store;
    store.InjectDB(db);
    return operation(store);
}
} // namespace ProjectIO
