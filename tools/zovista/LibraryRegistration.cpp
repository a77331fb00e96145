#include "LibraryRegistration.h"

#include "datalibraries/VolumeLibrary.h"

#include <boost/filesystem/operations.hpp>

#include <string>

bool RegisterConvertedProject(const boost::filesystem::path& project, std::string& error)
{
    boost::system::error_code failure;
    const boost::filesystem::path absolute = boost::filesystem::absolute(project, failure).lexically_normal();
    if (failure)
    {
        error = failure.message();
        return false;
    }
    VolumeLibrary library;
    library.ReloadLibrary();
    const std::string name = absolute.filename().string();
    VolumeLibrary::LibraryEntry entry = library.HasEntry(name) ? library.GetEntry(name) : VolumeLibrary::LibraryEntry();
    entry.name = name;
    entry.path = absolute.string();
    library.PutEntry(entry);
    // Read back as the engine reads it: the entry is there only if the index was written.
    VolumeLibrary written;
    written.ReloadLibrary();
    if (written.GetEntry(name).path != entry.path)
    {
        error = "the library " + library.GetFilePath() + " could not be written";
        return false;
    }
    return true;
}
