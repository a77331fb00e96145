#include "foundation/voxels/imageprocessing/registration/RegisteredFileWriter.h"

#include "platform/registration/PrivateFolder.h"
#include "platform/registration/RegistrationImage.h"
#include "platform/registration/RegistrationImageFiles.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

bool WriteRegisteredFile(const std::string& target, const RegistrationGeometry& geometry,
                         const std::vector<uint16_t>& samples, std::string& error)
{
    const fs::path path(target);
    const fs::path name = path.filename();
    if (name.empty() || name == "." || name == "..")
    {
        error = "the path names no file";
        return false;
    }
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    PrivateFolder staging(folder, ".zv-registered-");
    if (!staging.Valid())
    {
        error = "no file can be made in its folder: " + staging.Error();
        return false;
    }
    const fs::path staged = staging.Path() / name;
    if (!RegistrationImageFiles::WriteImageFile(staged.string(), geometry, samples.data(),
                                                RegistrationImageFiles::SampleType::UInt16, error))
        return false;

    // A format may write a header and a data file that it names; they keep their
    // names, and the target takes its own last.
    boost::system::error_code failure;
    for (const fs::directory_entry& entry : fs::directory_iterator(staging.Path(), failure))
    {
        if (entry.path() == staged)
            continue;
        fs::rename(entry.path(), folder / entry.path().filename(), failure);
        if (failure)
            break;
    }
    if (!failure)
        fs::rename(staged, path, failure);
    if (failure)
    {
        error = failure.message();
        return false;
    }
    return true;
}
