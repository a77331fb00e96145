#include "projectfileio/metadata/DBPrefixIterator.h"

#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"

#include <leveldb/db.h>

namespace ProjectIO
{
DBPrefixIterator::DBPrefixIterator(DBAccessor accessor, std::string prefix)
    : m_accessor(std::move(accessor)), m_prefix(std::move(prefix))
{
    leveldb::DB* database = m_accessor.GetDatabase();
    ZVASSERT(database != nullptr, "The metadata database is not open.");
    if (!database)
        return;
    m_iterator.reset(database->NewIterator(leveldb::ReadOptions()));
    m_iterator->Seek(m_prefix);
}

DBPrefixIterator::~DBPrefixIterator() = default;

bool DBPrefixIterator::Valid() const
{
    return m_iterator && m_iterator->Valid() && m_iterator->key().starts_with(m_prefix);
}

void DBPrefixIterator::Next()
{
    if (Valid())
        m_iterator->Next();
}

std::string DBPrefixIterator::GetKey() const
{
    return Valid() ? m_iterator->key().ToString() : std::string();
}

TQ::FileHandle DBPrefixIterator::GetValueHandle() const
{
    static const char kNothing = 0;
    if (!Valid())
        return TQ::FileHandle(std::make_shared<TQ::MemoryFileNoCopy>(&kNothing, 0), {});
    const leveldb::Slice value = m_iterator->value();
    return TQ::FileHandle(std::make_shared<TQ::MemoryFileNoCopy>(value.size() ? value.data() : &kNothing, value.size()),
                          {});
}

bool DBPrefixIterator::IsValueEmpty() const
{
    return !Valid() || m_iterator->value().empty();
}
} // namespace ProjectIO
