#pragma once

#include "projectfileio/ProjectImplInterface.h"

#include <boost/filesystem/path.hpp>

#include <map>
#include <memory>

namespace ProjectIO
{
// The process-wide map from a project (its resolved folder and name) to its open
// implementation. Entries never keep an implementation alive. Projects are opened
// from one thread at a time, so the map has no lock.
class OpenProjectRegistry
{
public:
    // The live implementation for the key; an expired entry is removed.
    static ProjectImplInterfacePtr Find(const boost::filesystem::path& key);
    static void Store(const boost::filesystem::path& key, const ProjectImplInterfacePtr& implementation);
    // The key under which a project is kept: the folder with "." and ".." steps
    // and links resolved, then the name.
    static boost::filesystem::path MakeKey(const boost::filesystem::path& folder, const std::string& name);

private:
    static std::map<boost::filesystem::path, std::weak_ptr<ProjectImplInterface>>& Entries();
};
} // namespace ProjectIO
