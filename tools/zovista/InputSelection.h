#pragma once

#include "foundation/voxels/DataProvider.h"

#include <string>
#include <vector>

struct InputKind;

// What the inputs named on a convert command are: one kind and the files it opens,
// or why there is nothing to open.
struct InputSelection
{
    const InputKind* kind = nullptr;
    // The files in the order they are read (for a folder kind, the folder).
    std::vector<std::string> files;
    // One line for each file of a folder that is left out, saying why.
    std::vector<std::string> skipped;
    // Why nothing can be opened; empty when kind is set.
    std::string error;
};

// Files name one input of a kind, or the slices of a stack; one slice of a numbered
// TIFF, PNG or JPEG series names the whole series. A folder is either one input of a
// folder kind or a series of its files of one kind, in the order of the numbers in
// their names. A TIFF, PNG or JPEG file whose header differs from the named file's (a
// folder's first one's) in plane size, sample type, channels or pages is skipped, so
// that what is selected reads as one volume.
InputSelection SelectInput(const std::vector<std::string>& inputs);

// Opens what was selected; without a reader, the reason is given.
DataProvider OpenInput(const InputSelection& selection, std::string& error);
