#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>

namespace ZvTest
{
TempDir::TempDir()
    : m_path(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("zvtest-%%%%-%%%%-%%%%"))
{
    boost::filesystem::create_directories(m_path);
}

TempDir::~TempDir()
{
    boost::system::error_code error;
    boost::filesystem::remove_all(m_path, error);
}
} // namespace ZvTest
