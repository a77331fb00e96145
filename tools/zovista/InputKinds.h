#pragma once

#include "foundation/voxels/DataProvider.h"

#include <string>
#include <vector>

class FileProbe;

// One kind of input the convert command reads.
struct InputKind
{
    const char* name;
    // Lower case, with the dot.
    std::vector<const char*> extensions;
    // Whether a file's first bytes mark it as this kind; null for a kind told by its
    // extension alone.
    bool (*signature)(const FileProbe& file);
    // Whether a folder is one input of this kind (a store of many files); null for
    // kinds of files.
    bool (*folder)(const std::string& path);
    // Several files of the kind are the slices of one volume, in the order given.
    bool stacks;
    // The setting that names the vendor's reading library the kind is read through;
    // null when the engine reads it itself.
    const char* librarySetting;
    // Opens the files (one, or the slices of a stack; the folder of a folder kind).
    // Without a reader, the reason is given.
    DataProvider (*open)(const std::vector<std::string>& files, std::string& error);
    // What the help says about it.
    const char* help;
};

// The one table of what `zovista convert` reads. Files are told by their content
// where the kind has a signature and by their extension where it has none.
namespace InputKinds
{
// Every kind, in the order their signatures are tried.
const std::vector<InputKind>& All();
// The kind of a file; null when it is of none.
const InputKind* OfFile(const std::string& path);
// The folder kind the folder is one input of; null when it is of none.
const InputKind* OfFolder(const std::string& path);
// A DICOM file that lists the files of a medium (a DICOMDIR) instead of holding an image.
bool IsDicomDirectory(const std::string& path);
// The kinds as the help lists them, one line each.
std::string Help();
} // namespace InputKinds
