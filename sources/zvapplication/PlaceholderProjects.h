#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

// The empty projects that stand in, in a shared session, for projects a peer opened
// that the local library does not have: "empty.zvg" for the current project and
// "empty2.zvg" for the attached one, in the program-data folder. The session's state
// (placement, cut planes, annotations) then has a project to land on.
namespace PlaceholderProjects
{
// The placeholder's block file in the program-data folder, written first (one time
// point of 8 x 8 x 8 zero voxels, 8-bit, by the project conversion) when it is not
// a project there yet; an existing one is used as it is. Empty when it cannot be
// written, which is logged once for the name. Frame thread.
boost::filesystem::path Ensure(const std::string& name);
} // namespace PlaceholderProjects
