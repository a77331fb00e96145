#include "inworld/DirectoryDescription.h"
#include "inworld/FileKeyOrder.h"

#include "foundation/voxels/DICOMTestWriter.h"
#include "foundation/voxels/VendorLibraryScope.h"
#include "platform/nd2sdk/FakeNd2ReadSdk.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fs = boost::filesystem;
using ZvTest::DICOMTestWriter;
using ZvTest::TempDir;

namespace
{
using Names = std::vector<std::string>;

void Touch(const fs::path& path)
{
    std::ofstream(path.string()).put('\0');
}

void TouchAll(const TempDir& folder, const Names& names)
{
    for (const std::string& name : names)
        Touch(folder / name);
}

// The file names of full paths, in their order.
Names NamesOf(const Names& paths)
{
    Names names;
    for (const std::string& path : paths)
        names.push_back(fs::path(path).filename().string());
    return names;
}

// The folder in the order the file system lists it, as the description sees it.
Names Listing(const TempDir& folder, const std::string& mask)
{
    Names names;
    TQ::FileSystem::GetFileList((folder.Path() / mask).string(), names);
    return names;
}

struct DicomHeader
{
    std::string study = "S1";
    int series = 1;
    int instance = -1; // <0: none
    std::string description = "Axial";
};

// One 2 x 2 8-bit image with the header's numbers, written by the readers' test writer.
void WriteDicom(const fs::path& path, const DicomHeader& header)
{
    DICOMTestWriter writer(DICOMTestWriter::ExplicitLittle);
    writer.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7");
    writer.Text(0x0008, 0x0018, "UI", "1.2.826.0.1.3680043.2.1125.7." + std::to_string(header.series * 1000 + header.instance + 1));
    writer.Text(0x0008, 0x0060, "CS", "OT");
    writer.Text(0x0008, 0x103E, "LO", header.description);
    writer.Text(0x0020, 0x0010, "SH", header.study);
    writer.Text(0x0020, 0x0011, "IS", std::to_string(header.series));
    if (header.instance >= 0)
        writer.Text(0x0020, 0x0013, "IS", std::to_string(header.instance));
    writer.US(0x0028, 0x0002, 1);
    writer.Text(0x0028, 0x0004, "CS", "MONOCHROME2");
    writer.US(0x0028, 0x0010, 2);
    writer.US(0x0028, 0x0011, 2);
    writer.US(0x0028, 0x0100, 8);
    writer.US(0x0028, 0x0101, 8);
    writer.US(0x0028, 0x0102, 7);
    writer.US(0x0028, 0x0103, 0);
    writer.PixelData({1, 2, 3, 4}, 8);
    writer.Save(path);
}

Names Inspect(DirectoryDescription& description, const fs::path& reference, bool anyExtension = false)
{
    description.InspectByReferenceFile(reference.string(), anyExtension);
    return NamesOf(description.GetFileList());
}
} // namespace

TEST(DirectoryDescription, NumberedSeriesMatchesNamesThatDifferOnlyInTheirDigits)
{
    struct Case
    {
        const char* what;
        Names present;
        std::string reference;
        DirectoryDescription::FileType type;
        std::string templateString;
        int keyCount;
        Names expected;
    } cases[] = {
        {"two keys; other case, fewer runs and a longer name stay out",
         {"img_t002_z003.tif", "img_t002_z003.TIF", "img_t2.tif", "img_t001_z010_copy.tif"},
         "img_t001_z010.tif",
         DirectoryDescription::Tiff,
         "img_t<0>_z<1>.tif",
         2,
         {"img_t002_z003.tif", "img_t001_z010.tif"}},
        {"expression characters are literal",
         {"a(3)+b[4]^$.png", "a(3)b[4]^$.png", "a(3)+b4^$.png", "a3+b[4]^$.png", "a(3)+b[4]^x.png"},
         "a(1)+b[2]^$.png",
         DirectoryDescription::Png,
         "a(<0>)+b[<1>]^$.png",
         2,
         {"a(1)+b[2]^$.png", "a(3)+b[4]^$.png"}},
        {"more expression characters", {"x{2}|y\\3?*.jpeg", "x{2}|y\\3??.jpeg"}, "x{1}|y\\1?*.jpeg",
         DirectoryDescription::Jpeg, "x{<0>}|y\\<1>?*.jpeg", 2, {"x{1}|y\\1?*.jpeg", "x{2}|y\\3?*.jpeg"}},
        {"no digits: the reference alone", {"scan1.tif", "other.tif"}, "scan.tif", DirectoryDescription::Tiff,
         "scan.tif", 0, {"scan.tif"}},
        {"an upper-case extension lists only its own case", {"img2.TIF", "img3.tif", "img4.Tif"}, "img1.TIF",
         DirectoryDescription::Tiff, "img<0>.TIF", 1, {"img1.TIF", "img2.TIF"}},
        {"an unknown extension gives nothing", {"img2.xyz"}, "img1.xyz", DirectoryDescription::None, "img<0>.xyz", 1,
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir folder;
        TouchAll(folder, c.present);
        Touch(folder / c.reference);
        DirectoryDescription description;
        const Names listed = Inspect(description, folder / c.reference);
        EXPECT_EQ(description.GetFileType(), c.type);
        EXPECT_EQ(description.GetTemplateString(), c.templateString);
        EXPECT_EQ(description.GetKeyPosCount(), c.keyCount);
        EXPECT_EQ(description.GetOnlyReferenceFile(), c.reference);
        EXPECT_EQ(listed, c.expected);
    }
}

TEST(DirectoryDescription, SeriesIsOrderedByItsNumbersFromTheChosenKey)
{
    struct Case
    {
        const char* what;
        Names files; // the first is the reference
        Names setKeyPos; // SetKeyPos arguments, applied in turn (as text: "-1", "5")
        int uniqueCount;
        Names expected;
    } cases[] = {
        {"the second varying position leads", {"t1_z1.tif", "t1_z2.tif", "t2_z1.tif", "t2_z2.tif"}, {}, 2,
         {"t1_z1.tif", "t2_z1.tif", "t1_z2.tif", "t2_z2.tif"}},
        {"the first position chosen", {"t1_z1.tif", "t1_z2.tif", "t2_z1.tif", "t2_z2.tif"}, {"0"}, 2,
         {"t1_z1.tif", "t1_z2.tif", "t2_z1.tif", "t2_z2.tif"}},
        {"a negative position is ignored", {"t1_z1.tif", "t1_z2.tif", "t2_z1.tif", "t2_z2.tif"}, {"0", "-1"}, 2,
         {"t1_z1.tif", "t1_z2.tif", "t2_z1.tif", "t2_z2.tif"}},
        {"a position past the count wraps", {"t1_z1.tif", "t1_z2.tif", "t2_z1.tif", "t2_z2.tif"}, {"5"}, 2,
         {"t1_z1.tif", "t2_z1.tif", "t1_z2.tif", "t2_z2.tif"}},
        {"numbers, not text", {"img10.png", "img8.png", "img9.png"}, {}, 1, {"img8.png", "img9.png", "img10.png"}},
        {"a constant run takes no part", {"c2_z10.tif", "c2_z9.tif", "c2_z100.tif"}, {}, 1,
         {"c2_z9.tif", "c2_z10.tif", "c2_z100.tif"}},
        {"leading zeros, and runs beyond 64 bits",
         {"img1.tif", "img01.tif", "img1234567890123456789012345.tif", "img2.tif", "img0000000000000000000000003.tif"},
         {},
         1,
         {"img01.tif", "img1.tif", "img2.tif", "img0000000000000000000000003.tif",
          "img1234567890123456789012345.tif"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir folder;
        TouchAll(folder, c.files);
        DirectoryDescription description;
        description.InspectByReferenceFile((folder / c.files.front()).string(), false);
        EXPECT_EQ(description.GetNumberOfKeyPositionsWithUniqueValues(), c.uniqueCount);
        for (const std::string& pos : c.setKeyPos)
            description.SetKeyPos(std::stoi(pos));
        EXPECT_EQ(NamesOf(description.GetFileList()), c.expected);
    }
}

TEST(DirectoryDescription, ThreeVaryingPositionsCountTwoAndLeadWithTheSecond)
{
    TempDir folder;
    TouchAll(folder, {"a1_b1_c1.tif", "a2_b1_c2.tif", "a1_b2_c3.tif", "a2_b2_c1.tif"});
    DirectoryDescription description;
    description.InspectByReferenceFile((folder / "a1_b1_c1.tif").string(), false);
    EXPECT_EQ(description.GetKeyPosCount(), 3);
    EXPECT_EQ(description.GetNumberOfKeyPositionsWithUniqueValues(), 2);
    // b leads, then c, then a.
    EXPECT_EQ(NamesOf(description.GetFileList()), (Names{"a1_b1_c1.tif", "a2_b1_c2.tif", "a2_b2_c1.tif", "a1_b2_c3.tif"}));
    EXPECT_EQ(DirectoryDescription::FileKeyCombo::keyPosOrder, (std::vector<int32_t>{1, 2, 0}));
}

// The sort needs a strict weak order, or its result is undefined: names whose runs
// differ only in leading zeros, runs of any length and names of different run
// counts must still be ordered consistently.
TEST(DirectoryDescription, KeyOrderIsAStrictWeakOrder)
{
    const Names names = {"img1.tif", "img01.tif", "img001.tif", "img2.tif", "img02.tif", "img10.tif",
                         "img99999999999999999999999.tif", "img099999999999999999999999.tif", "img0.tif",
                         "img.tif", "img1_2.tif", "img01_1.tif", "img1_3.tif", "a1.tif", "b1.tif"};
    for (const std::vector<int32_t>& order : {std::vector<int32_t>{0, 1}, std::vector<int32_t>{1, 0}})
    {
        std::vector<std::vector<std::string>> keys;
        for (const std::string& name : names)
            keys.push_back(FileKeyOrder::DigitRuns(name));
        const auto before = [&](size_t a, size_t b)
        { return FileKeyOrder::Before(keys[a], names[a], keys[b], names[b], order); };
        const size_t n = names.size();
        for (size_t a = 0; a < n; ++a)
        {
            EXPECT_FALSE(before(a, a)) << names[a];
            for (size_t b = 0; b < n; ++b)
            {
                EXPECT_FALSE(before(a, b) && before(b, a)) << names[a] << " " << names[b];
                for (size_t c = 0; c < n; ++c)
                {
                    EXPECT_FALSE(before(a, b) && before(b, c) && !before(a, c))
                        << names[a] << " " << names[b] << " " << names[c];
                    const bool abEqual = !before(a, b) && !before(b, a);
                    const bool bcEqual = !before(b, c) && !before(c, b);
                    const bool acEqual = !before(a, c) && !before(c, a);
                    EXPECT_FALSE(abEqual && bcEqual && !acEqual) << names[a] << " " << names[b] << " " << names[c];
                }
            }
        }
    }
    EXPECT_LT(FileKeyOrder::CompareRuns("9", "10"), 0);
    EXPECT_EQ(FileKeyOrder::CompareRuns("007", "7"), 0);
    EXPECT_EQ(FileKeyOrder::CompareRuns("0", "000"), 0);
    EXPECT_GT(FileKeyOrder::CompareRuns("100000000000000000000", "99999999999999999999"), 0);
}

TEST(DirectoryDescription, DicomSeriesIsOrderedByInstanceNumber)
{
    TempDir folder;
    WriteDicom(folder / "c.dcm", {"S1", 4, 3});
    WriteDicom(folder / "a.dcm", {"S1", 4, 1});
    WriteDicom(folder / "b.dcm", {"S1", 4, 2});
    WriteDicom(folder / "other.dcm", {"S1", 5, 2});
    WriteDicom(folder / "unnumbered.dcm", {"S1", 4, -1});
    Touch(folder / "broken.dcm");
    Touch(folder / "notes.txt");

    DirectoryDescription description;
    description.InspectByReferenceFile((folder / "b.dcm").string(), false);
    EXPECT_EQ(description.GetFileType(), DirectoryDescription::Dicom);
    EXPECT_EQ(description.GetTemplateString(), "<0>");
    EXPECT_EQ(description.GetKeyPosCount(), 1);
    const Names files = description.GetFileList();
    EXPECT_EQ(NamesOf(files), (Names{"a.dcm", "b.dcm", "c.dcm"}));
    EXPECT_EQ(files.front(), (folder / "a.dcm").string());
}

TEST(DirectoryDescription, DicomFilesWithOneInstanceNumberKeepTheLaterListed)
{
    TempDir folder;
    WriteDicom(folder / "x.dcm", {"S1", 1, 1});
    WriteDicom(folder / "y.dcm", {"S1", 1, 1});
    WriteDicom(folder / "z.dcm", {"S1", 1, 2});
    const Names listing = Listing(folder, "*.dcm");
    const auto x = std::find(listing.begin(), listing.end(), "x.dcm");
    const auto y = std::find(listing.begin(), listing.end(), "y.dcm");
    const std::string later = x > y ? "x.dcm" : "y.dcm";

    DirectoryDescription description;
    EXPECT_EQ(Inspect(description, folder / "z.dcm"), (Names{later, "z.dcm"}));
}

TEST(DirectoryDescription, DicomWithoutExtensionIsFoundOnlyByItsContent)
{
    TempDir folder;
    WriteDicom(folder / "IM0002", {"S1", 1, 2});
    WriteDicom(folder / "IM0001", {"S1", 1, 1});
    WriteDicom(folder / "slice.ima", {"S1", 1, 3});
    Touch(folder / "IM0003");

    DirectoryDescription description;
    // An empty extension lists every file of the folder.
    EXPECT_EQ(Inspect(description, folder / "IM0002"), (Names{"IM0001", "IM0002", "slice.ima"}));
    EXPECT_EQ(description.GetFileType(), DirectoryDescription::Dicom);
    // Another extension is tried as DICOM only when any extension is allowed.
    EXPECT_EQ(Inspect(description, folder / "slice.ima"), Names{});
    EXPECT_EQ(description.GetFileType(), DirectoryDescription::None);
    EXPECT_EQ(Inspect(description, folder / "slice.ima", true), (Names{"IM0001", "IM0002", "slice.ima"}));
    EXPECT_EQ(description.GetFileType(), DirectoryDescription::Dicom);
    // A file without extension that is not DICOM is nothing.
    EXPECT_EQ(Inspect(description, folder / "IM0003"), Names{});
    EXPECT_EQ(description.GetFileType(), DirectoryDescription::None);
}

TEST(DirectoryDescription, DicomReferenceWithoutInstanceNumberListsTheFolder)
{
    TempDir folder;
    WriteDicom(folder / "scan7.dcm", {"S1", 1, -1});
    WriteDicom(folder / "scan8.dcm", {"S1", 2, 5});
    Touch(folder / "notes.dcm");

    DirectoryDescription description;
    description.InspectByReferenceFile((folder / "scan7.dcm").string(), false);
    EXPECT_EQ(description.GetFileType(), DirectoryDescription::Dicom);
    EXPECT_EQ(description.GetTemplateString(), "scan<0>.dcm");
    EXPECT_EQ(description.GetKeyPosCount(), 1);
    EXPECT_EQ(description.GetNumberOfKeyPositionsWithUniqueValues(), 1);
    EXPECT_EQ(NamesOf(description.GetFileList()), Listing(folder, "*.dcm"));
}

TEST(DirectoryDescription, StudySeriesAreFoundAndOneIsSelected)
{
    TempDir folder;
    WriteDicom(folder / "a1.dcm", {"S1", 3, 1, "Axial T1"});
    WriteDicom(folder / "a2.dcm", {"S1", 3, 2, "Axial T1"});
    WriteDicom(folder / "b1.dcm", {"S1", 7, 1, "Sagittal"});
    // A series file needs no instance number of its own.
    WriteDicom(folder / "b2.dcm", {"S1", 7, -1, "Sagittal"});
    WriteDicom(folder / "other.dcm", {"S2", 9, 1, "Elsewhere"});
    Touch(folder / "broken.dcm");

    DirectoryDescription description;
    const std::map<uint32_t, std::string> series =
        description.InspectForDicomSeriesByReferenceFile((folder / "a1.dcm").string());
    EXPECT_EQ(series, (std::map<uint32_t, std::string>{{3, "Axial T1"}, {7, "Sagittal"}}));
    EXPECT_EQ(description.GetFileType(), DirectoryDescription::Dicom);

    description.SelectDicomFilesBySeries(7);
    Names selected = NamesOf(description.GetFileList());
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (Names{"b1.dcm", "b2.dcm"}));
    EXPECT_EQ(description.GetFileType(), DirectoryDescription::Dicom);

    description.SelectDicomFilesBySeries(5);
    EXPECT_EQ(description.GetFileList(), Names{});
    EXPECT_EQ(description.GetFileType(), DirectoryDescription::None);

    // A reference that is no numbered DICOM image finds nothing.
    EXPECT_TRUE(description.InspectForDicomSeriesByReferenceFile((folder / "b2.dcm").string()).empty());
    EXPECT_TRUE(description.InspectForDicomSeriesByReferenceFile((folder / "broken.dcm").string()).empty());
    EXPECT_EQ(description.GetFileType(), DirectoryDescription::None);
    description.SelectDicomFilesBySeries(3);
    EXPECT_EQ(description.GetFileList(), Names{});
}

// A series as DCMTK's dump2dcm writes it with its default settings.
TEST(DirectoryDescription, SeriesWrittenByDcmtkIsOrdered)
{
    TempDir folder;
    // File names in another order than the instance numbers.
    const std::pair<int, const char*> files[] = {{2, "ct_b.dcm"}, {3, "ct_a.dcm"}, {1, "ct_c.dcm"}};
    for (const auto& [instance, name] : files)
    {
        const fs::path dump = folder / ("dump" + std::to_string(instance) + ".txt");
        std::ofstream(dump.string()) << "(0008,0016) UI =SecondaryCaptureImageStorage\n"
                                     << "(0008,0018) UI [1.2.826.0.1.3680043.2.1125.9." << instance << "]\n"
                                     << "(0008,0060) CS [OT]\n"
                                     << "(0008,103e) LO [Sagittal]\n"
                                     << "(0020,000d) UI [1.2.826.0.1.3680043.2.1125.9]\n"
                                     << "(0020,000e) UI [1.2.826.0.1.3680043.2.1125.9.100]\n"
                                     << "(0020,0010) SH [ST01]\n"
                                     << "(0020,0011) IS [4]\n"
                                     << "(0020,0013) IS [" << instance << "]\n"
                                     << "(0028,0002) US 1\n"
                                     << "(0028,0004) CS [MONOCHROME2]\n"
                                     << "(0028,0010) US 2\n"
                                     << "(0028,0011) US 2\n"
                                     << "(0028,0100) US 8\n"
                                     << "(0028,0101) US 8\n"
                                     << "(0028,0102) US 7\n"
                                     << "(0028,0103) US 0\n"
                                     << "(7fe0,0010) OB 01\\02\\03\\04\n";
        const fs::path file = folder / name;
        const std::string command = "dump2dcm " + dump.string() + " " + file.string() + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    DirectoryDescription description;
    EXPECT_EQ(Inspect(description, folder / "ct_a.dcm"), (Names{"ct_c.dcm", "ct_b.dcm", "ct_a.dcm"}));
    const auto series = description.InspectForDicomSeriesByReferenceFile((folder / "ct_a.dcm").string());
    EXPECT_EQ(series, (std::map<uint32_t, std::string>{{4, "Sagittal"}}));
}

TEST(DirectoryDescription, OneFileFormatsGiveTheReferenceAlone)
{
    struct Case
    {
        const char* reference;
        int type;
        Names expected;
    } cases[] = {
        {"brain.v1.ims", 1, {"brain.v1"}}, {"scan2.vsi", 7, {"scan2"}},  {"scan2.oir", 8, {"scan2"}},
        {"scan2.czi", 10, {"scan2"}},      {"scan2.lif", 11, {"scan2"}}, {"scan2.sld", 12, {"scan2"}},
        {"scan2.SLDY", 12, {"scan2"}},     {"x1.tiff", 3, {"x1.tiff"}},  {"x1.jpg", 5, {"x1.jpg"}},
        {".zattrs", 13, {".zattrs"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reference);
        TempDir folder;
        Touch(folder / c.reference);
        Touch(folder / "scan3.vsi");
        DirectoryDescription description;
        EXPECT_EQ(Inspect(description, folder / c.reference), c.expected);
        EXPECT_EQ(static_cast<int>(description.GetFileType()), c.type);
    }

    DirectoryDescription fresh;
    EXPECT_EQ(static_cast<int>(fresh.GetFileType()), 14);
    EXPECT_EQ(fresh.GetFileList(), Names{});
    TempDir folder;
    EXPECT_EQ(Inspect(fresh, folder / "missing.tif"), Names{});
    EXPECT_EQ(static_cast<int>(fresh.GetFileType()), 0);
}

TEST(DirectoryDescription, Nd2IsOnlyWhatTheNd2ReaderOpens)
{
    TempDir folder;
    Touch(folder / "cells.nd2");
    DirectoryDescription description;
    // Without the vendor library.
    EXPECT_EQ(Inspect(description, folder / "cells.nd2"), Names{});
    EXPECT_EQ(description.GetFileType(), DirectoryDescription::None);

    auto sdk = std::make_shared<FakeNd2ReadSdk>();
    sdk->attributes = R"({"widthPx":2,"heightPx":2,"bitsPerComponentInMemory":8,"componentCount":1})";
    ZvTest::Nd2Scope scope(sdk);
    EXPECT_EQ(Inspect(description, folder / "cells.nd2"), Names{"cells"});
    EXPECT_EQ(description.GetFileType(), DirectoryDescription::Nd2);
    EXPECT_EQ(sdk->openFiles, 0);

    sdk->refused.push_back((folder / "cells.nd2").string());
    EXPECT_EQ(Inspect(description, folder / "cells.nd2"), Names{});
    EXPECT_EQ(description.GetFileType(), DirectoryDescription::None);
}

TEST(DirectoryDescription, AnotherInspectionLeavesNothingOfTheFirst)
{
    TempDir first;
    TempDir second;
    TouchAll(first, {"img1.tif", "img2.tif", "img3.tif"});
    TouchAll(second, {"img1.tif", "img5.tif"});
    WriteDicom(first / "d1.dcm", {"S1", 1, 1});

    DirectoryDescription description;
    EXPECT_EQ(description.GetFileList().size(), 0u);
    Inspect(description, first / "img1.tif");
    EXPECT_EQ(description.GetFileList().size(), 3u);
    description.InspectByReferenceFile((second / "img5.tif").string(), false);
    EXPECT_EQ(description.GetFileList(),
              (Names{(second / "img1.tif").string(), (second / "img5.tif").string()}));

    // From a DICOM series to a numbered series and back.
    description.InspectByReferenceFile((first / "d1.dcm").string(), false);
    EXPECT_EQ(description.GetFileList(), Names{(first / "d1.dcm").string()});
    description.InspectByReferenceFile((second / "img1.tif").string(), false);
    EXPECT_EQ(description.GetFileList(),
              (Names{(second / "img1.tif").string(), (second / "img5.tif").string()}));

    // Copies and moves carry the results.
    DirectoryDescription copy(description);
    DirectoryDescription moved(std::move(copy));
    EXPECT_EQ(moved.GetFileList(), description.GetFileList());
    EXPECT_EQ(moved.GetTemplateString(), "img<0>.tif");
    moved = DirectoryDescription();
    EXPECT_EQ(moved.GetFileType(), DirectoryDescription::NotInspected);
}

// A reference named without a folder lies in the working folder, not in the
// file system's search folders.
TEST(DirectoryDescription, ReferenceWithoutFolderIsInTheWorkingFolder)
{
    TempDir folder;
    TouchAll(folder, {"img2.png", "img1.png"});
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    DirectoryDescription description;
    description.InspectByReferenceFile("img1.png", false);
    const Names files = description.GetFileList();
    fs::current_path(previous);
    EXPECT_EQ(files, (Names{"img1.png", "img2.png"}));
}

TEST(DirectoryDescription, FolderPathsSortByTheirNumbers)
{
    Names paths = {"/d/img10.tif", "/d/img9.tif", "/d/b1.tif", "/d/img01.tif", "/d/img1.tif", "/d/a.tif",
                   "/d/x_2_1.tif", "/d/x_1_3.tif"};
    FileKeyOrder::SortPaths(paths);
    EXPECT_EQ(paths, (Names{"/d/a.tif", "/d/b1.tif", "/d/img01.tif", "/d/img1.tif", "/d/x_1_3.tif", "/d/x_2_1.tif",
                            "/d/img9.tif", "/d/img10.tif"}));
}
