#include "inworld/SeriesSlices.h"

#include "inworld/SeriesHeader.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

SeriesSlices SelectMatchingSlices(DirectoryDescription::FileType type, const std::vector<std::string>& series,
                                  const std::string& reference)
{
    SeriesSlices slices;
    if (!SeriesHeader::Compared(type))
    {
        slices.files = series;
        return slices;
    }
    // A reference that cannot be read is no measure for the others: it stands alone,
    // and opening it says why, as it does when it is named on its own.
    const SeriesHeader header = SeriesHeader::Read(type, reference);
    if (!header.Valid())
    {
        slices.files = {reference};
        return slices;
    }
    const std::string referenceName = fs::path(reference).filename().string();
    for (const std::string& path : series)
    {
        boost::system::error_code error;
        const std::string mismatch = fs::equivalent(path, reference, error)
                                         ? std::string()
                                         : SeriesHeader::Read(type, path).Mismatch(header, referenceName);
        if (mismatch.empty())
            slices.files.push_back(path);
        else
            slices.skipped.push_back(fs::path(path).filename().string() + ": " + mismatch);
    }
    return slices;
}
