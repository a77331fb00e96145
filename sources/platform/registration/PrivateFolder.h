#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

// A folder of its own (mode 0700, a unique name) inside a parent folder, removed
// with everything in it when the object goes.
class PrivateFolder
{
public:
    // The name is `prefix` followed by six random characters.
    PrivateFolder(const boost::filesystem::path& parent, const std::string& prefix);
    ~PrivateFolder();

    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // False when the folder could not be made; Error says why.
    bool Valid() const { return !m_path.empty(); }
    const std::string& Error() const { return m_error; }
    const boost::filesystem::path& Path() const { return m_path; }

private:
    boost::filesystem::path m_path;
    std::string m_error;
};
