#pragma once

#include "projectfileio/metadata/DBAccessor.h"
#include "tqframework/tqfilesystem/FileHandle.h"

#include <memory>
#include <string>

namespace leveldb
{
class Iterator;
}

namespace ProjectIO
{
// Walks the keys that begin with a prefix, in key order, decoding values in place.
// It must be destroyed before its database is closed.
class DBPrefixIterator
{
public:
    DBPrefixIterator(DBAccessor accessor, std::string prefix);
    ~DBPrefixIterator();

    DBPrefixIterator(const DBPrefixIterator&) = delete;
    DBPrefixIterator& operator=(const DBPrefixIterator&) = delete;

    // True while the current key begins with the prefix.
    bool Valid() const;
    void Next();
    std::string GetKey() const;
    // A read-only view of the current value; valid until the iterator moves.
    TQ::FileHandle GetValueHandle() const;
    bool IsValueEmpty() const;

private:
    DBAccessor m_accessor;
    std::shared_ptr<leveldb::Iterator> m_iterator;
    std::string m_prefix;
};
} // namespace ProjectIO
