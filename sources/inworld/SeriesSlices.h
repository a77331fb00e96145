#pragma once

#include "inworld/DirectoryDescription.h"

#include <string>
#include <vector>

// The files of a numbered series that read as one volume with the reference file:
// each other file whose header differs from the reference's in plane size, sample
// type, channels or pages (SeriesHeader) is left out, with a line that names it and
// says why. The reference file always stays.
struct SeriesSlices
{
    std::vector<std::string> files;
    // "name: reason", one for each file left out.
    std::vector<std::string> skipped;
};

// The series' files in their order, of the type the folder was inspected as. A
// reference whose own header cannot be read stands alone: opening it then says why.
SeriesSlices SelectMatchingSlices(DirectoryDescription::FileType type, const std::vector<std::string>& series,
                                  const std::string& reference);
