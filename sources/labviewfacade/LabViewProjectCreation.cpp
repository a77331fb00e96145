#include "labviewfacade/LabViewProjectCreation.h"

#include "core/Core.h"
#include "datalibraries/VolumeLibrary.h"
#include "executiondriver/ExecutionDriver.h"
#include "foundation/voxels/CZIReader.h"
#include "foundation/voxels/DataProvider.h"
#include "foundation/voxels/HDF5Reader.h"
#include "foundation/voxels/JPEGReader.h"
#include "foundation/voxels/Nd2Reader.h"
#include "foundation/voxels/OlympusReader.h"
#include "foundation/voxels/OpenDICOMs.h"
#include "foundation/voxels/PNGReader.h"
#include "foundation/voxels/TIFFReader.h"
#include "foundation/voxels/conversion/ConversionDriver.h"
#include "inworld/DirectoryDescription.h"
#include "inworld/SeriesHeader.h"
#include "inworld/SeriesSlices.h"
#include "projectfileio/ProjectCreation.h"
#include "tqframework/logging/Logging.h"

#include <boost/filesystem/path.hpp>

#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The reader of the dataset, by the reference file's kind; nothing for a kind the
// facade does not convert.
std::optional<DataProvider> OpenDataset(DirectoryDescription& description, const std::string& referenceFile,
                                        bool tiffFilesAreFrames)
{
    const DirectoryDescription::FileType type = description.GetFileType();
    std::vector<std::string> files = description.GetFileList();
    if (SeriesHeader::Compared(type))
    {
        // The slices that read as one volume with the reference file, as the command
        // line takes them; each one left out is named.
        SeriesSlices slices = SelectMatchingSlices(type, files, referenceFile);
        for (const std::string& line : slices.skipped)
            std::cout << "Skipped " << line << "." << std::endl;
        files = std::move(slices.files);
    }
    switch (type)
    {
    case DirectoryDescription::Imaris: return OpenHDF5(referenceFile);
    case DirectoryDescription::Dicom: return OpenDICOMs(files);
    case DirectoryDescription::Tiff: return OpenTIFFs(files, tiffFilesAreFrames);
    case DirectoryDescription::Png: return OpenPNGs(files);
    case DirectoryDescription::Jpeg: return OpenJPEGs(files);
    case DirectoryDescription::Vsi:
    case DirectoryDescription::Oir: return OpenOlympus(referenceFile);
    case DirectoryDescription::Nd2: return OpenNd2(referenceFile);
    case DirectoryDescription::Czi: return OpenCZI(referenceFile);
    default: return std::nullopt;
    }
}
} // namespace

bool CreateLabViewProject(ExecutionDriver& driver, const std::string& name, const std::string& outputFolder,
                          const std::string& referenceFile, bool tiffFilesAreFrames)
{
    DirectoryDescription description;
    description.InspectByReferenceFile(boost::filesystem::path(referenceFile), 0);
    std::optional<DataProvider> input = OpenDataset(description, referenceFile, tiffFilesAreFrames);
    if (!input)
    {
        std::cout << "Unsupported file type." << std::endl;
        return false;
    }

    ProjectIO::Project project = ProjectIO::CreateProject(boost::filesystem::path(outputFolder), name, false);
    ConversionDriver conversion(false);
    conversion.SetInput(*input);
    conversion.SetOutput(project);
    conversion.StartAsynchronous();
    while (conversion.GetPercentage() < 100.0f)
    {
        std::cout << "Creating project...\n";
        driver.Update();
    }
    std::cout << "Finished creating project!\n" << std::flush;
    if (conversion.HasFailed())
    {
        LogMessage(LogError, "The project %s was not created: %s", name.c_str(),
                   conversion.GetFailureReason().c_str());
        return false;
    }
    project.Close();

    // Into the application's own library, which it saves, so that no second copy
    // of the index overwrites the entry.
    Core* core = driver.GetApp()->GetCore();
    if (VolumeLibrary* library = core ? core->GetVolumeLibrary() : nullptr)
    {
        VolumeLibrary::LibraryEntry entry;
        entry.name = name;
        entry.path = (boost::filesystem::path(outputFolder) / name / (name + ".zvg")).string();
        entry.type = VolumeLibrary::LibraryEntry::DENSE;
        library->PutEntry(entry, "", true);
    }
    return true;
}
