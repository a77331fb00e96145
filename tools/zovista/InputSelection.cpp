#include "InputSelection.h"

#include "InputKinds.h"

#include "inworld/DirectoryDescription.h"
#include "inworld/FileKeyOrder.h"
#include "inworld/SeriesHeader.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <exception>
#include <map>
#include <optional>

namespace fs = boost::filesystem;

namespace
{
// Why an entry that is not a folder is not a file that can be read: it is missing,
// a link to nothing, or something other than a plain file.
std::string WhyNotAFile(const std::string& path)
{
    boost::system::error_code error;
    const fs::file_status entry = fs::symlink_status(path, error);
    if (!fs::exists(entry))
        return "no such file";
    const fs::file_status target = fs::status(path, error);
    if (fs::is_symlink(entry) && !fs::exists(target))
        return "a link to " + fs::read_symlink(path, error).string() + ", which does not exist";
    switch (target.type())
    {
    case fs::fifo_file:
        return "not a regular file (a named pipe)";
    case fs::socket_file:
        return "not a regular file (a socket)";
    case fs::block_file:
    case fs::character_file:
        return "not a regular file (a device)";
    default:
        return "not a regular file";
    }
}

// The kinds whose files a folder holds as a series, named as a list for the user.
std::string SeriesKindNames()
{
    std::vector<std::string> names;
    for (const InputKind& kind : InputKinds::All())
        if (kind.stacks)
            names.push_back(kind.name);
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

// The type a kind's files are compared as when they form a series; None for the
// kinds that are not compared.
DirectoryDescription::FileType SeriesType(const InputKind& kind)
{
    const std::string name = kind.name;
    if (name == "TIFF")
        return DirectoryDescription::Tiff;
    if (name == "PNG")
        return DirectoryDescription::Png;
    if (name == "JPEG")
        return DirectoryDescription::Jpeg;
    return DirectoryDescription::None;
}

// One file of a folder: its kind and header, or why it cannot be a slice.
struct FolderEntry
{
    std::string path;
    const InputKind* kind = nullptr;
    std::string unusable;
    SeriesHeader header;
};

// The header every other file of a series is held against: the named slice's, or the
// first file's of a folder. Not compared when it cannot be read itself (or the kind
// has no header to compare).
struct SeriesReference
{
    SeriesReference(const InputKind& kind, const std::string& path)
        : SeriesReference(kind, path, SeriesHeader::Read(SeriesType(kind), path))
    {
    }
    SeriesReference(const InputKind& kind, const std::string& path, const SeriesHeader& read)
        : header(read), name(fs::path(path).filename().string()),
          compared(SeriesHeader::Compared(SeriesType(kind)) && header.Valid())
    {
    }

    // Why the file cannot join the series; empty when it can.
    std::string Mismatch(const InputKind& kind, const std::string& path) const
    {
        return compared ? SeriesHeader::Read(SeriesType(kind), path).Mismatch(header, name) : std::string();
    }
    std::string Mismatch(const SeriesHeader& other) const
    {
        return compared ? other.Mismatch(header, name) : std::string();
    }

    SeriesHeader header;
    std::string name;
    bool compared;
};

// One picked slice of a numbered TIFF, PNG or JPEG series stands for the whole series:
// the files of its folder named like it with other numbers, in the order of their
// numbers. Files among them of another kind, or of another plane size, sample type,
// channel count or page count than the picked one, are skipped; the picked file
// stays, alone when every other one is skipped or when its own header cannot be read.
void AddNumberedSeries(InputSelection& selection)
{
    // Only these kinds are numbered by name; looking further would probe vendor
    // libraries and DICOM headers for nothing.
    const std::string kind = selection.kind->name;
    if (kind != "TIFF" && kind != "PNG" && kind != "JPEG")
        return;
    DirectoryDescription description;
    description.InspectByReferenceFile(selection.files.front(), false);
    const DirectoryDescription::FileType type = description.GetFileType();
    if (type != DirectoryDescription::Tiff && type != DirectoryDescription::Png && type != DirectoryDescription::Jpeg)
        return;
    const std::vector<std::string> series = description.GetFileList();
    if (series.size() < 2)
        return;
    boost::system::error_code error;
    const std::string picked = selection.files.front();
    const SeriesReference reference(*selection.kind, picked);
    // A picked file whose header cannot be read is no measure for the others: it is
    // opened alone and says why, as it does when it is the only file of its folder.
    if (!reference.compared)
        return;
    std::vector<std::string> files;
    for (const std::string& path : series)
    {
        const std::string name = fs::path(path).filename().string();
        const InputKind* kind = InputKinds::OfFile(path);
        std::string mismatch;
        if (kind == selection.kind && (fs::equivalent(path, picked, error) ||
                                       (mismatch = reference.Mismatch(*kind, path)).empty()))
            files.push_back(path);
        else if (kind == selection.kind)
            selection.skipped.push_back(name + ": " + mismatch);
        else if (kind)
            selection.skipped.push_back(name + ": " + kind->name + ", not " + selection.kind->name +
                                        " like the rest of the series");
        else
            selection.skipped.push_back(name + ": not a file of a kind zovista convert reads");
    }
    if (!files.empty())
        selection.files = files;
}

InputSelection SelectSeries(const std::string& folder)
{
    InputSelection selection;
    std::vector<std::string> paths;
    boost::system::error_code error;
    std::vector<std::string> others;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        boost::system::error_code entryError;
        if (fs::is_regular_file(it->path(), entryError))
            paths.push_back(it->path().string());
        else if (!fs::is_directory(it->path(), entryError))
            others.push_back(it->path().string());
    }
    if (error)
    {
        selection.error = "cannot list " + folder + ": " + error.message();
        return selection;
    }
    FileKeyOrder::SortPaths(paths);

    std::vector<FolderEntry> entries;
    std::map<const InputKind*, size_t> counts;
    for (const std::string& path : paths)
    {
        FolderEntry entry{path, nullptr, "", SeriesHeader()};
        if (InputKinds::IsDicomDirectory(path))
            entry.unusable = "a DICOM directory (DICOMDIR), not an image";
        else if ((entry.kind = InputKinds::OfFile(path)) == nullptr)
            entry.unusable = "not a file of a kind zovista convert reads";
        else if (!entry.kind->stacks)
            entry.unusable = std::string(entry.kind->name) + " files convert one at a time";
        // A file that begins like an image but whose header cannot be read is no slice.
        else if (!(entry.header = SeriesHeader::Read(SeriesType(*entry.kind), path)).Valid())
            entry.unusable = entry.header.Problem();
        if (entry.unusable.empty())
            ++counts[entry.kind];
        entries.push_back(entry);
    }

    // The series is the kind most of the slices are; a tie goes to the kind listed first.
    for (const InputKind& kind : InputKinds::All())
        if (counts.count(&kind) && (!selection.kind || counts[&kind] > counts[selection.kind]))
            selection.kind = &kind;
    // The first file of the series' kind is the one the others are held against.
    std::optional<SeriesReference> reference;
    for (const FolderEntry& entry : entries)
    {
        const std::string name = fs::path(entry.path).filename().string();
        std::string mismatch;
        if (entry.unusable.empty() && entry.kind == selection.kind && !reference)
            reference.emplace(*entry.kind, entry.path, entry.header);
        else if (entry.unusable.empty() && entry.kind == selection.kind)
            mismatch = reference->Mismatch(entry.header);
        if (entry.unusable.empty() && entry.kind == selection.kind && mismatch.empty())
            selection.files.push_back(entry.path);
        else if (!mismatch.empty())
            selection.skipped.push_back(name + ": " + mismatch);
        else if (entry.unusable.empty())
            selection.skipped.push_back(name + ": " + entry.kind->name + ", not " + selection.kind->name +
                                        " like the rest of the folder");
        else
            selection.skipped.push_back(name + ": " + entry.unusable);
    }
    // Links to nothing, pipes and devices are no slices either, and are said.
    FileKeyOrder::SortPaths(others);
    for (const std::string& path : others)
        selection.skipped.push_back(fs::path(path).filename().string() + ": " + WhyNotAFile(path));
    if (!selection.kind)
        selection.error = "no " + SeriesKindNames() + " files in " + folder;
    return selection;
}
} // namespace

InputSelection SelectInput(const std::vector<std::string>& inputs)
{
    InputSelection selection;
    boost::system::error_code error;
    if (inputs.size() == 1 && fs::is_directory(inputs[0], error))
    {
        if (const InputKind* kind = InputKinds::OfFolder(inputs[0]))
        {
            selection.kind = kind;
            selection.files = inputs;
            return selection;
        }
        return SelectSeries(inputs[0]);
    }

    for (const std::string& input : inputs)
    {
        if (fs::is_directory(input, error))
            selection.error = input + " is a folder: give one folder on its own, or files";
        else if (!fs::is_regular_file(input, error))
            selection.error = "cannot read " + input + ": " + WhyNotAFile(input);
        else if (InputKinds::IsDicomDirectory(input))
            selection.error = input + " is a DICOM directory (DICOMDIR), not an image: give the folder of the "
                                      "series' files";
        else if (const InputKind* kind = InputKinds::OfFile(input))
        {
            if (selection.kind && kind != selection.kind)
                selection.error = "the inputs are not of one kind: " + selection.files.front() + " is " +
                                  selection.kind->name + ", " + input + " is " + kind->name;
            selection.kind = kind;
            selection.files.push_back(input);
        }
        else
            selection.error = "cannot read " + input +
                              ": not a file of a kind zovista convert reads (zovista convert --help lists them)";
        if (!selection.error.empty())
            break;
    }
    if (selection.error.empty() && selection.kind && !selection.kind->stacks && selection.files.size() > 1)
        selection.error = std::string(selection.kind->name) + " files convert one at a time";
    if (selection.error.empty() && inputs.size() == 1)
        AddNumberedSeries(selection);
    if (!selection.error.empty())
    {
        selection.kind = nullptr;
        selection.files.clear();
    }
    return selection;
}

DataProvider OpenInput(const InputSelection& selection, std::string& error)
{
    if (!selection.kind || selection.files.empty())
    {
        error = selection.error.empty() ? "no input" : selection.error;
        return DataProvider();
    }
    try
    {
        DataProvider input = selection.kind->open(selection.files, error);
        if (!input.Valid() && error.empty())
            error = "cannot read " + selection.files.front();
        return input;
    }
    catch (const std::exception& e)
    {
        error = "cannot read " + selection.files.front() + " as " + selection.kind->name + ": " + e.what();
        return DataProvider();
    }
}
