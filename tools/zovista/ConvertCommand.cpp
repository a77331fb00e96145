#include "ConvertCommand.h"

#include "ConsoleLog.h"
#include "InputKinds.h"
#include "InputSelection.h"
#include "LibraryRegistration.h"
#include "SampleVolume.h"

#include "foundation/voxels/conversion/ConversionDriver.h"
#include "foundation/voxels/conversion/OctreeLayout.h"
#include "inworld/SeriesHeader.h"
#include "platform/files/FileOperations.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/ProjectReplacement.h"
#include "projectfileio/ProjectStaging.h"

#include <boost/filesystem/operations.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace
{
const glm::ivec3 kSampleSize(512, 512, 256);
const uint32_t kSampleSeed = 20240611;

const char* kUsage = "usage: zovista convert [<input>...] --out <folder> [--name <name>]";

struct ConvertOptions
{
    std::vector<std::string> inputs;
    std::string out;
    std::string name;
    bool help = false;
};

void PrintHelp()
{
    std::printf("%s\n\n"
                "Converts image files into a project in <folder>, named <name> (by default after the\n"
                "first input). The input is one file, several files of one kind (the slices of a\n"
                "stack, in the order given), or a folder: an OME-Zarr store opens as one input,\n"
                "any other folder converts as the series of its files of one kind, in the order of\n"
                "the numbers in their names, and its other files are skipped. One slice of a\n"
                "numbered TIFF, PNG or JPEG series converts the whole series: the files of its\n"
                "folder named like it but for their numbers, in the order of those numbers. A file\n"
                "of another plane size, sample type, channel count or page count than the named\n"
                "file (than the first one of a folder) is skipped.\n"
                "Without an input, a generated 512 x 512 x 256 16-bit sample is converted.\n\n"
                "Kinds read (told by their content; by their extension where that is said):\n%s",
                kUsage, InputKinds::Help().c_str());
}

// The project name an input gives: a file's name without its extension, a folder's name.
std::string NameOf(const std::string& input)
{
    boost::system::error_code error;
    if (!fs::is_directory(input, error))
        return fs::path(input).stem().string();
    // "slices/" and "." name their folder by the part before the separator.
    fs::path folder = fs::absolute(input);
    while (folder.has_parent_path() && (folder.filename() == "." || folder.filename().empty()))
        folder = folder.parent_path();
    return folder.filename().string();
}

std::string Clock(float seconds)
{
    const int s = static_cast<int>(std::max(0.0f, seconds) + 0.5f);
    char text[32];
    std::snprintf(text, sizeof(text), "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return text;
}

std::string Megabytes(uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

uint64_t FolderBytes(const fs::path& folder)
{
    uint64_t total = 0;
    boost::system::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (fs::is_regular_file(it->path(), error))
            total += fs::file_size(it->path(), error);
    return total;
}

void ShowProgress(const ConversionDriver& driver, bool terminal)
{
    const float percentage = driver.GetPercentage();
    const int filled = static_cast<int>(percentage / 100.0f * 40.0f);
    std::string bar(static_cast<size_t>(std::clamp(filled, 0, 40)), '#');
    bar.resize(40, '.');
    std::fprintf(stderr, "%s[%s] %5.1f %%  elapsed %s  remaining %s%s", terminal ? "\r" : "", bar.c_str(), percentage,
                 Clock(driver.GetElapsedTime()).c_str(),
                 percentage > 0.0f ? Clock(driver.GetRemainingTime()).c_str() : "-:--:--", terminal ? "" : "\n");
    std::fflush(stderr);
    SetProgressLineOpen(terminal);
}

// An input file and what it was when reading began.
struct InputStamp
{
    fs::path file;
    TQ::Platform::FileStamp stamp;
};

// The stamps of the input files, and of the files under an input folder.
std::vector<InputStamp> StampInputs(const std::vector<std::string>& inputs)
{
    std::vector<InputStamp> stamps;
    const auto add = [&stamps](const fs::path& file)
    {
        InputStamp entry{file, {}};
        if (TQ::Platform::ReadFileStamp(file, entry.stamp))
            stamps.push_back(entry);
    };
    for (const std::string& input : inputs)
    {
        boost::system::error_code error;
        if (!fs::is_directory(input, error))
        {
            add(input);
            continue;
        }
        for (fs::recursive_directory_iterator it(input, error), end; !error && it != end; it.increment(error))
            if (fs::is_regular_file(it->status()))
                add(it->path());
    }
    return stamps;
}

// Why the read cannot be trusted: the first input that changed since it was stamped;
// empty when none did.
std::string ChangedInput(const std::vector<InputStamp>& stamps)
{
    for (const InputStamp& entry : stamps)
    {
        TQ::Platform::FileStamp now;
        if (!TQ::Platform::ReadFileStamp(entry.file, now) || !(now == entry.stamp))
            return entry.file.string() + " changed while it was read";
    }
    return std::string();
}

// Why what stands at the place of the project may not be replaced; empty when it may.
std::string Refusal(const ProjectIO::ReplacementTarget& target, const fs::path& folder, const std::string& name)
{
    using Kind = ProjectIO::ReplacementTarget::Kind;
    switch (target.kind)
    {
    case Kind::Absent:
        return std::string();
    case Kind::NotAFolder:
        return folder.string() + " exists and is not a project folder; it is left as it is";
    case Kind::Unlisted:
        return "cannot list " + folder.string() + ": " + target.listError;
    case Kind::NoProject:
    {
        std::string listed;
        for (size_t i = 0; i < target.others.size() && i < 3; ++i)
            listed += (i ? ", " : "") + target.others[i];
        if (target.others.size() > 3)
            listed += ", ...";
        return folder.string() + " holds files that are not part of a project (" + listed + ") and no project named " +
               name + "; nothing was written";
    }
    case Kind::Replaceable:
        break;
    }
    if (ProjectIO::WasProjectFileOpened(folder / (name + ".zvg")))
        return "the project " + folder.string() + " is open in the engine; close it and convert again";
    return std::string();
}

// The folders that had to be made for the output, outermost first; removed again,
// when empty, by a run that leaves nothing.
class MadeFolders
{
public:
    bool Make(const fs::path& folder, std::string& error)
    {
        boost::system::error_code fsError;
        std::vector<fs::path> missing;
        for (fs::path at = folder; !at.empty() && !fs::exists(at, fsError); at = at.parent_path())
            missing.insert(missing.begin(), at);
        for (const fs::path& at : missing)
        {
            if (!fs::create_directory(at, fsError) && !fs::is_directory(at))
            {
                error = "cannot create the folder " + at.string() + ": " + fsError.message();
                return false;
            }
            m_made.push_back(at);
        }
        return true;
    }
    void RemoveIfEmpty()
    {
        boost::system::error_code error;
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            if (fs::is_empty(*it, error) && !error)
                fs::remove(*it, error);
        m_made.clear();
    }

private:
    std::vector<fs::path> m_made;
};

// The nearest folder of the path that exists: where the output's folders will be made.
fs::path ExistingAncestor(fs::path folder)
{
    boost::system::error_code error;
    while (!folder.empty() && !fs::is_directory(folder, error))
        folder = folder.parent_path();
    return folder;
}

// The longest a project's own file name is beyond the project name: the temporary
// archive and backup ("<name>.zvm." and six characters).
constexpr size_t kLongestSuffix = 11;

std::string CheckName(const std::string& name, const fs::path& outFolder)
{
    if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        return "the project name \"" + name + "\" is not a plain file name";
    const fs::path existing = ExistingAncestor(outFolder);
    const size_t most = TQ::Platform::MaxFileNameBytes(existing.empty() ? fs::path("/") : existing);
    if (name.size() + kLongestSuffix > most)
        return "the project name is " + std::to_string(name.size()) + " bytes long; the file system of " +
               outFolder.string() + " takes names of up to " + std::to_string(most) +
               " bytes, and a project's file names add up to " + std::to_string(kLongestSuffix) +
               " to it: give a name of at most " + std::to_string(most - kLongestSuffix) + " bytes with --name";
    // The deepest path of the project: its staging folder, its folder and a temporary file.
    const size_t deepest = outFolder.string().size() + 1 + ProjectIO::ProjectStaging::kStagingFolderBytes +
                           2 * (name.size() + 1) + kLongestSuffix;
    if (deepest >= 4096)
        return "the path of the project " + (outFolder / name).string() + " is too long for the file system";
    return std::string();
}

std::string Holder(const fs::path& projectFolder)
{
    char when[32] = {};
    const std::time_t now = std::time(nullptr);
    std::strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    return "process " + std::to_string(::getpid()) + ", converting into " + projectFolder.string() + " since " + when;
}

bool ParseOptions(const std::vector<std::string>& arguments, ConvertOptions& options, std::string& error)
{
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& a = arguments[i];
        if (a == "--help" || a == "-h")
            options.help = true;
        else if (a == "--out" || a == "--name")
        {
            if (i + 1 >= arguments.size())
            {
                error = a + " needs a value";
                return false;
            }
            (a == "--out" ? options.out : options.name) = arguments[++i];
        }
        else if (a.rfind("--", 0) == 0)
        {
            error = "unknown option " + a;
            return false;
        }
        else
            options.inputs.push_back(a);
    }
    if (options.out.empty() && !options.help)
    {
        error = "--out <folder> is required";
        return false;
    }
    return true;
}
} // namespace

int RunConvert(const std::vector<std::string>& arguments)
{
    ConvertOptions options;
    std::string error;
    if (!ParseOptions(arguments, options, error))
        return ReportFailure("convert", error + "\n" + kUsage + "\n(zovista convert --help lists the kinds it reads)");
    if (options.help)
    {
        PrintHelp();
        return 0;
    }

    // Without an input the generated sample is converted, from a file of its own
    // that goes again afterwards.
    fs::path sample;
    struct SampleCleanup
    {
        fs::path& path;
        ~SampleCleanup()
        {
            boost::system::error_code e;
            if (!path.empty())
                fs::remove(path, e);
        }
    } cleanup{sample};
    if (options.inputs.empty())
    {
        sample = fs::temp_directory_path() / fs::unique_path("zovista-sample-%%%%%%%%.tif");
        std::fprintf(stderr, "Generating the %d x %d x %d 16-bit sample volume...\n", kSampleSize.x, kSampleSize.y,
                     kSampleSize.z);
        if (!WriteSampleVolume(sample.string(), kSampleSize, kSampleSeed, error))
            return ReportFailure("convert", error);
        options.inputs.push_back(sample.string());
        if (options.name.empty())
            options.name = "ZovistaSample";
    }
    if (options.name.empty())
        options.name = NameOf(options.inputs[0]);
    // Everything about the place of the project is checked before anything is read or written.
    fs::path outFolder = fs::absolute(options.out).lexically_normal();
    // "out/" normalises to "out/.": the folder is "out".
    while (outFolder.has_parent_path() && (outFolder.filename() == "." || outFolder.filename().empty()))
        outFolder = outFolder.parent_path();
    const fs::path projectFolder = outFolder / options.name;
    error = CheckName(options.name, outFolder);
    if (!error.empty())
        return ReportFailure("convert", error);
    const fs::path existing = ExistingAncestor(outFolder);
    if (existing.empty())
        return ReportFailure("convert", "cannot create the folder " + outFolder.string());
    boost::system::error_code fsError;
    if (fs::exists(outFolder, fsError) && !fs::is_directory(outFolder, fsError))
        return ReportFailure("convert", outFolder.string() + " is not a folder");
    const std::string unwritable = TQ::Platform::WhyNotWritable(existing);
    if (!unwritable.empty())
        return ReportFailure("convert", "cannot write into " + existing.string() + ": " + unwritable);
    if (const std::string refusal =
            Refusal(ProjectIO::InspectReplacementTarget(projectFolder, options.name), projectFolder, options.name);
        !refusal.empty())
        return ReportFailure("convert", refusal);

    const InputSelection selection = [&]
    {
        const ConsoleQuiet probing;
        return SelectInput(options.inputs);
    }();
    for (const std::string& line : selection.skipped)
        std::fprintf(stderr, "zovista convert: skipping %s\n", line.c_str());
    // What the inputs were when reading began: one that changes while it is read
    // (a copy still running, another program writing) gives no volume one can trust.
    const std::vector<InputStamp> stamps = StampInputs(selection.files);
    DataProvider input = OpenInput(selection, error);
    if (!input.Valid())
        return ReportFailure("convert", error);
    const glm::ivec3 size = input.GetSize();
    const int frames = input.GetFrameCount();
    OctreeLayout layout;
    if (!OctreeLayout::Compute(size, 67108864, layout) || frames <= 0)
        return ReportFailure("convert", std::string("the input holds no readable volume (read as ") +
                                            selection.kind->name + "; see the messages above)");

    // Every brick of every level, uncompressed: what the project needs at most.
    const uint64_t bricks = static_cast<uint64_t>(layout.blockCountPerFrame) * static_cast<uint64_t>(frames);
    const uint64_t brickBytes = static_cast<uint64_t>(layout.blockSize.x) * layout.blockSize.y * layout.blockSize.z *
                                input.GetBytesPerVoxel();
    const uint64_t worstCase = bricks * (brickBytes + brickBytes / 255 + 64);
    const fs::space_info space = fs::space(existing, fsError);
    if (!fsError && space.available < worstCase)
        return ReportFailure("convert", "not enough disk space in " + outFolder.string() +
                                            ": the project may need up to " + Megabytes(worstCase) + ", " +
                                            Megabytes(space.available) + " are free");

    // From here on the run owns the project's place: one conversion into it at a time.
    MadeFolders made;
    if (!made.Make(outFolder, error))
        return ReportFailure("convert", error);
    ProjectIO::ProjectStaging staging(outFolder, options.name);
    std::string holder;
    switch (staging.Begin(Holder(projectFolder), holder, error))
    {
    case ProjectIO::ProjectStaging::Result::Staged:
        break;
    case ProjectIO::ProjectStaging::Result::Busy:
        made.RemoveIfEmpty();
        return ReportFailure("convert", "another conversion into " + projectFolder.string() + " is running" +
                                            (holder.empty() ? std::string() : " (" + holder + ")") +
                                            "; nothing was written");
    case ProjectIO::ProjectStaging::Result::LockFailed:
        made.RemoveIfEmpty();
        return ReportFailure("convert", "cannot lock " + projectFolder.string() + ": " + error);
    case ProjectIO::ProjectStaging::Result::Refused:
        made.RemoveIfEmpty();
        return ReportFailure("convert", Refusal(staging.Target(), projectFolder, options.name));
    case ProjectIO::ProjectStaging::Result::Unwritable:
        made.RemoveIfEmpty();
        return ReportFailure("convert", "cannot write into " + outFolder.string() + ": " + error);
    }
    // What stands there now: another run may have finished, or the engine opened it, in the meantime.
    if (const std::string refusal = Refusal(staging.Target(), projectFolder, options.name); !refusal.empty())
    {
        staging.Abandon();
        made.RemoveIfEmpty();
        return ReportFailure("convert", refusal);
    }
    const auto leaveNothing = [&]
    {
        staging.Abandon();
        made.RemoveIfEmpty();
    };

    ProjectIO::Project project = ProjectIO::CreateProject(staging.StagingFolder(), options.name);
    if (project.GetPathToZvgFile().empty() || !fs::exists(project.GetPathToZvgFile()))
    {
        project.Close();
        leaveNothing();
        return ReportFailure("convert", "cannot create the project " + projectFolder.string());
    }
    const glm::vec3 voxelSize = input.GetVoxelDimensions();
    if (voxelSize.x > 0.0f && voxelSize.y > 0.0f && voxelSize.z > 0.0f)
        project.SetVoxelSize(voxelSize);
    if (!input.GetVoxelUnit().empty())
        project.SetVoxelUnit(input.GetVoxelUnit());

    std::fprintf(stderr, "Converting %d x %d x %d voxels, %d time point(s), of %s into %s\n", size.x, size.y, size.z,
                 frames, selection.kind->name, projectFolder.string().c_str());
    const bool terminal = isatty(fileno(stderr)) != 0;
    std::string failure;
    float elapsed = 0.0f;
    {
        ConversionDriver driver;
        driver.SetInput(input);
        driver.SetOutput(project);
        std::mutex finishing;
        std::condition_variable finishedChanged;
        bool finished = false;
        std::thread worker(
            [&]
            {
                driver.Start();
                std::lock_guard<std::mutex> lock(finishing);
                finished = true;
                finishedChanged.notify_one();
            });
        int lastDecile = -1;
        const auto progressPeriod = std::chrono::milliseconds(terminal ? 200 : 1000);
        while (true)
        {
            // The end of the conversion ends the wait: a short one is not kept waiting
            // for the next progress line.
            {
                std::unique_lock<std::mutex> lock(finishing);
                if (finishedChanged.wait_for(lock, progressPeriod, [&] { return finished; }))
                    break;
            }
            const int decile = static_cast<int>(driver.GetPercentage() / 10.0f);
            if (terminal || decile != lastDecile)
                ShowProgress(driver, terminal);
            lastDecile = decile;
        }
        worker.join();
        elapsed = driver.GetElapsedTime();
        if (driver.HasFailed())
            failure = driver.GetFailureReason();
        else if (terminal || lastDecile != 10)
            ShowProgress(driver, terminal);
        if (terminal)
        {
            std::fprintf(stderr, "\n");
            SetProgressLineOpen(false);
        }
    }
    if (failure.empty())
        failure = ChangedInput(stamps);
    project.Close();
    // The finished project replaces what stood there only when it is whole.
    if (failure.empty() && !staging.Replace(error))
        failure = error;
    if (!failure.empty())
    {
        leaveNothing();
        return ReportFailure("convert", "the conversion failed: " + failure + "; " +
                                            (staging.Target().Exists() ? "the project that was there is left as it was"
                                                                       : "no project was left behind"));
    }

    if (!RegisterConvertedProject(projectFolder, error))
        std::fprintf(stderr, "The project was not added to the library of projects: %s\n", error.c_str());
    const uint64_t rawBytes = static_cast<uint64_t>(size.x) * size.y * size.z * frames * input.GetBytesPerVoxel();
    std::printf("Project      %s\n", projectFolder.string().c_str());
    std::printf("Size         %d x %d x %d voxels, %d time point(s)\n", size.x, size.y, size.z, frames);
    std::printf("Type         %s, %d channel(s)\n", SampleTypeName(input.GetDataType()),
                static_cast<int>(input.GetChannelsCount()));
    std::printf("Levels       %d (bricks of %d x %d x %d)\n", layout.pyramidHeight + 1, layout.blockSize.x,
                layout.blockSize.y, layout.blockSize.z);
    std::printf("Bricks       %llu\n", static_cast<unsigned long long>(bricks));
    std::printf("File size    %s (input %s)\n", Megabytes(FolderBytes(projectFolder)).c_str(),
                Megabytes(rawBytes).c_str());
    std::printf("Elapsed      %s (%.1f s, %.1f MB/s)\n", Clock(elapsed).c_str(), elapsed,
                elapsed > 0.0f ? static_cast<double>(rawBytes) / (1024.0 * 1024.0) / elapsed : 0.0);
    return 0;
}
