#include "FolderConfigFiles.h"

#include "tqframework/tqfilesystem/DiskFile.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <memory>

namespace ZvTest
{
namespace
{
// A disk file that silently keeps only a limited number of bytes, as a full disk
// does when the loss shows only once the file is closed.
class TruncatingFile : public TQ::DiskFile
{
public:
    TruncatingFile(const boost::filesystem::path& path, MODE mode, size_t limit) : DiskFile(path, mode), m_left(limit) {}

    bool Write(const char* source, size_t n) override
    {
        const size_t taken = std::min(n, m_left);
        m_left -= taken;
        return DiskFile::Write(source, taken);
    }
    using DiskFile::Write;

private:
    size_t m_left;
};
} // namespace

FolderConfigFiles::FolderConfigFiles(boost::filesystem::path resources, boost::filesystem::path user)
    : m_resources(std::move(resources)), m_user(std::move(user))
{
    boost::filesystem::create_directories(m_resources);
    boost::filesystem::create_directories(m_user);
}

boost::filesystem::path FolderConfigFiles::Resolve(const std::string& name, Place place) const
{
    return (place == Place::Resources ? m_resources : m_user) / name;
}

TQ::FileHandle FolderConfigFiles::OpenFile(const std::string& name, TQ::IFile::MODE mode, Place place)
{
    const boost::filesystem::path path = Resolve(name, place);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (mode != TQ::IFile::FILE_READ && place == Place::Resources)
        return {};
    if (mode != TQ::IFile::FILE_READ && m_failOpenForWrite.count(name) != 0)
        return {};
    if (mode != TQ::IFile::FILE_READ && name == m_truncatedName)
        return TQ::FileHandle(std::make_shared<TruncatingFile>(path, mode, m_truncateAfter), path);
    return TQ::FileHandle(std::make_shared<TQ::DiskFile>(path, mode), path);
}

bool FolderConfigFiles::IsFile(const std::string& name, Place place)
{
    boost::system::error_code error;
    return boost::filesystem::is_regular_file(Resolve(name, place), error);
}

bool FolderConfigFiles::Rename(const std::string& from, const std::string& to, Place place)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_failRenames || place == Place::Resources)
            return false;
    }
    boost::system::error_code error;
    boost::filesystem::rename(Resolve(from, place), Resolve(to, place), error);
    return !error;
}

void FolderConfigFiles::Delete(const std::string& name, Place place)
{
    if (place == Place::Resources)
        return;
    boost::system::error_code error;
    boost::filesystem::remove_all(Resolve(name, place), error);
}

boost::filesystem::path FolderConfigFiles::GetAbsolutePath(const std::string& name, Place place)
{
    return Resolve(name, place);
}

void FolderConfigFiles::FailOpeningForWrite(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failOpenForWrite.insert(name);
}

void FolderConfigFiles::TruncateWritesOf(const std::string& name, size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_truncatedName = name;
    m_truncateAfter = bytes;
}

void FolderConfigFiles::FailRenames(bool fail)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failRenames = fail;
}

void FolderConfigFiles::ClearFailures()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failOpenForWrite.clear();
    m_truncatedName.clear();
    m_failRenames = false;
}
} // namespace ZvTest
