#pragma once

#include "configsettings/ConfigFileAccess.h"

#include <boost/filesystem/path.hpp>

#include <mutex>
#include <set>
#include <string>

namespace ZvTest
{
// Configuration files in two plain folders, one for the resources and one for the
// user's data, with switches that make single operations fail.
class FolderConfigFiles : public ConfigFileAccess
{
public:
    FolderConfigFiles(boost::filesystem::path resources, boost::filesystem::path user);

    TQ::FileHandle OpenFile(const std::string& name, TQ::IFile::MODE mode, Place place) override;
    bool IsFile(const std::string& name, Place place) override;
    bool Rename(const std::string& from, const std::string& to, Place place) override;
    void Delete(const std::string& name, Place place) override;
    boost::filesystem::path GetAbsolutePath(const std::string& name, Place place) override;

    // Opening this user file for writing gives an invalid handle.
    void FailOpeningForWrite(const std::string& name);
    // Writes to this user file keep only the given number of bytes yet report success.
    void TruncateWritesOf(const std::string& name, size_t bytes);
    void FailRenames(bool fail);
    void ClearFailures();

    boost::filesystem::path UserPath(const std::string& name) const { return m_user / name; }
    boost::filesystem::path ResourcePath(const std::string& name) const { return m_resources / name; }

private:
    boost::filesystem::path Resolve(const std::string& name, Place place) const;

    boost::filesystem::path m_resources;
    boost::filesystem::path m_user;
    std::mutex m_mutex;
    std::set<std::string> m_failOpenForWrite;
    std::string m_truncatedName;
    size_t m_truncateAfter = 0;
    bool m_failRenames = false;
};
} // namespace ZvTest
