#pragma once

#include "FuzzDatabase.h"

#include <functional>
#include <vector>

namespace ZvFuzz
{
// One import of an annotation store: what it is called on the file's path.
using Import = std::function<bool(const boost::filesystem::path&)>;

// Feeds the input, less its first byte, to the import that byte picks (the CSV
// and JSON forms of one store, say), then reloads the store from what the import
// wrote: any file must be stored or refused, without reading out of bounds,
// looping or allocating beyond what the file's own lines account for.
template <typename Store>
int RunImport(const uint8_t* data, size_t size, const char* extension,
              const std::function<std::vector<Import>(Store&)>& imports)
{
    if (size == 0)
        return 0;
    const boost::filesystem::path path = Scratch() / (std::string("input") + extension);
    WriteFile(path, Bytes(data + 1, size - 1));
    ProjectIO::DBAccessor& db = Database();
    Store store;
    store.InjectDB(db);
    const std::vector<Import> choices = imports(store);
    choices[data[0] % choices.size()](path);
    store.InjectDB(db);
    return 0;
}
} // namespace ZvFuzz
