#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

// Lists a converted project in the engine's project library, as the host's own
// conversions are listed, so that the main menu's Projects show it (an engine
// that is running reads the library again when its main menu opens). An entry of
// the project's name that points at another file is pointed at this one, as
// opening a project by its path does. False, with the reason, when the library
// could not be written.
bool RegisterConvertedProject(const boost::filesystem::path& project, std::string& error);
