#include "platform/registration/PrivateFolder.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

PrivateFolder::PrivateFolder(const boost::filesystem::path& parent, const std::string& prefix)
{
    const std::string pattern = (parent / (prefix + "XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the folder with mode 0700 under a name nobody else holds.
    if (mkdtemp(name.data()) == nullptr)
    {
        m_error = std::strerror(errno);
        return;
    }
    m_path = name.data();
}

PrivateFolder::~PrivateFolder()
{
    if (m_path.empty())
        return;
    boost::system::error_code ignored;
    boost::filesystem::remove_all(m_path, ignored);
}
