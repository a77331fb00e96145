#include "datalibraries/ProjectSignature.h"

#include "projectfileio/ProjectSigning.h"
#include "tqframework/logging/Logging.h"

#include <exception>

namespace DataLibraries
{
VolumeLibrary::LibraryEntry::Signed SignatureOf(const boost::filesystem::path& path)
{
    try
    {
        return ProjectIO::IsProjectSigned(path) ? VolumeLibrary::LibraryEntry::SIGNED
                                                : VolumeLibrary::LibraryEntry::NOT_SIGNED;
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "Cannot read the signature of %s: %s", path.string().c_str(), error.what());
        return VolumeLibrary::LibraryEntry::NOT_SIGNED;
    }
}
} // namespace DataLibraries
