#include "projectfileio/OpenProjectRegistry.h"

#include <boost/filesystem/operations.hpp>

namespace ProjectIO
{
std::map<boost::filesystem::path, std::weak_ptr<ProjectImplInterface>>& OpenProjectRegistry::Entries()
{
    static std::map<boost::filesystem::path, std::weak_ptr<ProjectImplInterface>> s_entries;
    return s_entries;
}

ProjectImplInterfacePtr OpenProjectRegistry::Find(const boost::filesystem::path& key)
{
    auto& entries = Entries();
    const auto found = entries.find(key);
    if (found == entries.end())
        return nullptr;
    ProjectImplInterfacePtr implementation = found->second.lock();
    if (!implementation)
        entries.erase(found);
    return implementation;
}

void OpenProjectRegistry::Store(const boost::filesystem::path& key, const ProjectImplInterfacePtr& implementation)
{
    Entries()[key] = implementation;
}

boost::filesystem::path OpenProjectRegistry::MakeKey(const boost::filesystem::path& folder, const std::string& name)
{
    boost::system::error_code error;
    boost::filesystem::path resolved = boost::filesystem::weakly_canonical(folder, error);
    if (error)
        resolved = folder.lexically_normal();
    return resolved / name;
}
} // namespace ProjectIO
