#include "CtObjects.h"
#include "DcmnetLog.h"
#include "PacsSettings.h"
#include "TestPacs.h"

#include "pacs/DICOMQuery.h"
#include "pacs/RetrieveDICOM.h"
#include "pacs/StorageSubAssociation.h"

#include "tqframework/tqfilesystem/FileSystem.h"

#include "support/LogCapture.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmnet/dimse.h>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

namespace fs = boost::filesystem;
using ZvTest::CtDataset;
using ZvTest::DcmnetLog;
using ZvTest::SentObject;
using ZvTest::TestPacs;

namespace
{
constexpr uint16_t kRetrievePort = DICOMQuery::kRetrievePort;
constexpr uint16_t kUncompressed = 0;

// A CT object named by its own UIDs, or by requestUid when the request says otherwise.
SentObject Ct(const std::string& uid, const std::string& requestUid = {}, uint16_t jpeg = kUncompressed)
{
    SentObject object{CtDataset(uid), UID_LittleEndianExplicitTransferSyntax, UID_CTImageStorage,
                      requestUid.empty() ? uid : requestUid};
    if (jpeg != kUncompressed)
    {
        static const bool registered = [] {
            DJEncoderRegistration::registerCodecs();
            return true;
        }();
        (void)registered;
        EXPECT_TRUE(object.dataset.chooseRepresentation(EXS_JPEGProcess14SV1, nullptr).good());
        object.transferSyntax = UID_JPEGProcess14SV1TransferSyntax;
    }
    return object;
}

TestPacs::Options MoveOptions(std::vector<SentObject> objects, uint16_t finalStatus = STATUS_Success)
{
    TestPacs::Options options = TestPacs::DefaultOptions();
    options.moveObjects = std::move(objects);
    options.moveFinalStatus = finalStatus;
    return options;
}

DicomServerInfo RetrieveServerAt(uint16_t port, const std::string& host = "127.0.0.1")
{
    return {"test", "TESTPACS", host, std::to_string(port)};
}

std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    if (fs::is_directory(folder))
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ElementText(DcmItem& item, const DcmTagKey& tag)
{
    OFString value;
    item.findAndGetOFString(tag, value);
    return value.c_str();
}

// Whether a listener could take the port now.
bool PortFree(uint16_t port)
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(probe);
    return bound;
}

class RetrieveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_settings.Folder().Path() / "Zovista");
        ConfigManager::SetBoolVariable(DICOMQuery::kRetrieveFromAnyAddressSetting, false);
    }

    fs::path Folder() const
    {
        return TQ::FileSystem::GetAbsolutePath(DICOMQuery::kRetrieveFolder, TQ::Location::LocalAppData);
    }

    ZvTest::PacsSettings m_settings;
    DcmnetLog m_log{"dcmtk.apps.movescu"};
};

TEST_F(RetrieveTest, StoresEveryObjectAsItArrivedWithItsStatus)
{
    TestPacs pacs(MoveOptions({Ct("1.2.3"), Ct("1.2.3.1", {}, 1), Ct("", "1.2.4"), Ct("1.2.5", "1.2.6"),
                               Ct("../../1.2.7"), Ct("1.2.3")}));
    DICOMQuery().Load(RetrieveServerAt(pacs.Port()), "P1", "1.2.840.1");

    const TestPacs::Record record = pacs.Received();
    ASSERT_TRUE(record.stored.associated) << m_log.Text();
    EXPECT_TRUE(record.stored.echoed);
    EXPECT_EQ(record.stored.statuses,
              (std::vector<uint16_t>{STATUS_Success, STATUS_Success, STATUS_STORE_Error_CannotUnderstand,
                                     STATUS_STORE_Error_DataSetDoesNotMatchSOPClass,
                                     STATUS_STORE_Error_CannotUnderstand, STATUS_Success}));
    // The object without a SOP Instance UID and the mismatched one stay; the "../"
    // name is never written, here or above.
    EXPECT_EQ(FolderNames(Folder()), (std::vector<std::string>{"CT.1.2.3", "CT.1.2.3.1", "CT.1.2.4", "CT.1.2.6"}));
    EXPECT_EQ(FolderNames(Folder().parent_path()), std::vector<std::string>{"TempDCM"});
    EXPECT_TRUE(m_log.Contains(DcmnetLog::Level::Warning,
                               "DICOM file already exists, overwriting: " + (Folder() / "CT.1.2.3").string()));
    EXPECT_TRUE(m_log.Contains(DcmnetLog::Level::Error, "bad DICOM file: CT.1.2.4"));

    std::ifstream raw((Folder() / "CT.1.2.3").string(), std::ios::binary);
    std::string head(132, '\0');
    raw.read(head.data(), 132);
    EXPECT_EQ(head.substr(128), "DICM");

    DcmFileFormat plain;
    ASSERT_TRUE(plain.loadFile((Folder() / "CT.1.2.3").string().c_str()).good());
    EXPECT_EQ(ElementText(*plain.getMetaInfo(), DCM_TransferSyntaxUID), UID_LittleEndianExplicitTransferSyntax);
    EXPECT_EQ(ElementText(*plain.getMetaInfo(), DCM_SourceApplicationEntityTitle), "TESTPACS");
    EXPECT_EQ(ElementText(*plain.getDataset(), DCM_SOPInstanceUID), "1.2.3");
    const Uint16* pixels = nullptr;
    ASSERT_TRUE(plain.getDataset()->findAndGetUint16Array(DCM_PixelData, pixels).good());
    EXPECT_EQ(pixels[255], 255);

    DcmFileFormat jpeg;
    ASSERT_TRUE(jpeg.loadFile((Folder() / "CT.1.2.3.1").string().c_str()).good());
    EXPECT_EQ(ElementText(*jpeg.getMetaInfo(), DCM_TransferSyntaxUID), UID_JPEGProcess14SV1TransferSyntax);
    EXPECT_EQ(jpeg.getDataset()->getOriginalXfer(), EXS_JPEGProcess14SV1);

    // Study level, keyed by the Study Instance UID the study search returns.
    ASSERT_EQ(record.moveIdentifiers.size(), 1u);
    DcmDataset identifier = record.moveIdentifiers[0];
    EXPECT_EQ(ElementText(identifier, DCM_QueryRetrieveLevel), "STUDY");
    EXPECT_EQ(ElementText(identifier, DCM_PatientID), "P1");
    EXPECT_EQ(ElementText(identifier, DCM_StudyInstanceUID), "1.2.840.1");
    EXPECT_FALSE(identifier.tagExists(DCM_StudyID));
    EXPECT_EQ(record.moveDestination, ZvTest::PacsSettings::kAETitle);
}

TEST_F(RetrieveTest, FinalStatusDecidesTheFailureFlagOfEachRetrievalAndKeepsWhatArrived)
{
    struct Case
    {
        uint16_t status;
        bool failed;
        DcmnetLog::Level level;
        const char* message;
    };
    const Case cases[] = {
        {STATUS_MOVE_Warning_SubOperationsCompleteOneOrMoreFailures, true, DcmnetLog::Level::Warning,
         "Move response with warning status ("},
        {STATUS_MOVE_Refused_OutOfResourcesSubOperations, true, DcmnetLog::Level::Warning,
         "Move response with error status ("},
        {STATUS_Success, false, DcmnetLog::Level::Info, "Received Final Move Response ("},
    };
    for (const Case& c : cases)
    {
        DcmnetLog log("dcmtk.apps.movescu");
        DICOMQuery().Load(RetrieveServerAt(1), "", ""); // empties the folder
        TestPacs pacs(MoveOptions({Ct("1.2.3")}, c.status));
        std::string title = "TESTPACS";
        const bool failed = RetrieveDICOM("127.0.0.1", pacs.Port(), title, kRetrievePort,
                                          ZvTest::PacsSettings::kAETitle, "", "");
        EXPECT_EQ(failed, c.failed) << c.status;
        EXPECT_TRUE(log.Contains(c.level, c.message)) << c.status << "\n" << log.Text();
        EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"CT.1.2.3"}) << c.status;

        // Empty texts still send both keys, without a value.
        const TestPacs::Record record = pacs.Received();
        ASSERT_EQ(record.moveIdentifiers.size(), 1u);
        DcmDataset identifier = record.moveIdentifiers[0];
        EXPECT_TRUE(identifier.tagExists(DCM_PatientID));
        EXPECT_TRUE(identifier.tagExists(DCM_StudyInstanceUID));
        EXPECT_EQ(ElementText(identifier, DCM_PatientID), "");
    }
}

TEST_F(RetrieveTest, EveryLoadStartsEmptyAndARejectedAssociationGetsNoMove)
{
    fs::create_directories(Folder());
    std::ofstream(Folder() / "CT.9.9").put('x');

    TestPacs::Options options = MoveOptions({Ct("1.2.3")});
    options.refuseAssociations = true;
    TestPacs pacs(options);
    DICOMQuery().Load(RetrieveServerAt(pacs.Port()), "P1", "1.2.840.1");

    EXPECT_TRUE(fs::is_directory(Folder()));
    EXPECT_TRUE(FolderNames(Folder()).empty());
    EXPECT_TRUE(m_log.Contains(DcmnetLog::Level::Error, "Association Rejected:")) << m_log.Text();
    const std::vector<std::string> commands = pacs.Received().commands;
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "C-MOVE"), 0);
    EXPECT_TRUE(PortFree(kRetrievePort));
}

TEST_F(RetrieveTest, RetrievePortInUseEndsBeforeAnyAssociation)
{
    // Connections of earlier tests may still linger on the port; a listener owns it anyway.
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kRetrievePort);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(holder, 1), 0);

    TestPacs pacs(MoveOptions({Ct("1.2.3")}));
    DICOMQuery().Load(RetrieveServerAt(pacs.Port()), "P1", "1.2.840.1");
    close(holder);

    EXPECT_TRUE(m_log.Contains(DcmnetLog::Level::Error, "cannot create network: ")) << m_log.Text();
    EXPECT_TRUE(FolderNames(Folder()).empty());
    EXPECT_EQ(pacs.Received().associations, 0);
}

TEST_F(RetrieveTest, StorageAssociationOnlyFromTheQueriedServerCallingUs)
{
    struct Case
    {
        const char* calledAETitle;
        const char* serverHost;
        bool anyAddress;
        bool stored;
        const char* refusal;
    };
    const Case cases[] = {
        {"", "127.0.0.1", false, true, ""},
        {"OTHER", "127.0.0.1", false, false, "called AE title \"OTHER\" is not our own"},
        {"", "127.0.0.2", false, false, "peer 127.0.0.1 is not the queried server"},
        {"", "127.0.0.2", true, true, ""},
    };
    for (const Case& c : cases)
    {
        DcmnetLog log("dcmtk.apps.movescu");
        ConfigManager::SetBoolVariable(DICOMQuery::kRetrieveFromAnyAddressSetting, c.anyAddress);
        TestPacs::Options options = MoveOptions({Ct("1.2.3")});
        options.storeCalledAETitle = c.calledAETitle;
        TestPacs pacs(options);
        DICOMQuery().Load(RetrieveServerAt(pacs.Port(), c.serverHost), "P1", "1.2.840.1");

        const std::string label = std::string(c.calledAETitle) + " " + c.serverHost;
        EXPECT_EQ(pacs.Received().stored.associated, c.stored) << label << "\n" << log.Text();
        EXPECT_EQ(FolderNames(Folder()).size(), c.stored ? 1u : 0u) << label;
        if (!c.stored)
        {
            EXPECT_TRUE(log.Contains(DcmnetLog::Level::Error, c.refusal)) << label << "\n" << log.Text();
        }
    }
}

TEST_F(RetrieveTest, UnwritableObjectAnsweredOutOfResourcesWithoutPartialFile)
{
    SentObject big{CtDataset("1.2.3", 16 * 4096), UID_LittleEndianExplicitTransferSyntax, UID_CTImageStorage,
                   "1.2.3"};
    TestPacs::Options options = MoveOptions({});
    options.moveObjects.push_back(std::move(big));
    TestPacs pacs(options);

    // The file system refuses to let a file grow past a few kilobytes, even for root.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = 8192;
    setrlimit(RLIMIT_FSIZE, &small);
    DICOMQuery().Load(RetrieveServerAt(pacs.Port()), "P1", "1.2.840.1");
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(pacs.Received().stored.statuses, std::vector<uint16_t>{STATUS_STORE_Refused_OutOfResources});
    EXPECT_TRUE(FolderNames(Folder()).empty());
    EXPECT_TRUE(m_log.Contains(DcmnetLog::Level::Error, "cannot write DICOM file: ")) << m_log.Text();
}

TEST_F(RetrieveTest, BadServerSettingsAreRefusedBeforeTheNetwork)
{
    ZvTest::LogCapture engineLog;
    DICOMQuery().Load({"test", "TESTPACS", "127.0.0.1", "no port"}, "P1", "1.2.840.1");
    EXPECT_TRUE(engineLog.Contains("Could not load study 1.2.840.1 from 127.0.0.1.")) << engineLog.Text();
    EXPECT_TRUE(fs::is_directory(Folder()));

    std::string title = "TESTPACS";
    EXPECT_TRUE(RetrieveDICOM(std::string(130, 'h'), 104, title, kRetrievePort, "ZV-TEST", "P1", "1"));
    EXPECT_TRUE(m_log.Contains(DcmnetLog::Level::Error, "peer address longer than 128 characters"));
    EXPECT_FALSE(m_log.Contains(DcmnetLog::Level::Info, "Requesting Association"));
}

TEST_F(RetrieveTest, AFolderThatCannotBeClearedEndsTheLoadWithAWarning)
{
    // A link to itself can be neither removed as a folder nor made into one.
    fs::create_symlink(Folder(), Folder());
    TestPacs pacs(MoveOptions({Ct("1.2.3")}));
    ZvTest::LogCapture engineLog;
    DICOMQuery().Load(RetrieveServerAt(pacs.Port()), "P1", "1.2.840.1");

    EXPECT_TRUE(engineLog.Contains("Could not clear the retrieve folder TempDCM")) << engineLog.Text();
    EXPECT_EQ(pacs.Received().associations, 0);
}

TEST_F(RetrieveTest, AServerThatStopsAnsweringIsLeftAfterTheDimseTimeOut)
{
    ConfigManager::SetIntVariable(DICOMQuery::kDimseTimeoutSetting, 1);
    TestPacs::Options options = MoveOptions({Ct("1.2.3")});
    options.beforeStore = [] { std::this_thread::sleep_for(std::chrono::seconds(3)); };
    // The engine aborts while this server sleeps, and waits for it to hang up.
    options.storeWaitSeconds = 2;
    TestPacs pacs(options);
    DICOMQuery().Load(RetrieveServerAt(pacs.Port()), "P1", "1.2.840.1");

    EXPECT_TRUE(m_log.Contains(DcmnetLog::Level::Error, "Move Request Failed: ")) << m_log.Text();
    EXPECT_TRUE(m_log.Contains(DcmnetLog::Level::Error, "timeout in non-blocking mode")) << m_log.Text();
    EXPECT_TRUE(m_log.Contains(DcmnetLog::Level::Info, "Aborting Association"));
    EXPECT_TRUE(FolderNames(Folder()).empty());
    EXPECT_TRUE(PortFree(kRetrievePort));
}

TEST(RetrieveFileNameTest, OnlyValidUidsNameAFile)
{
    const std::string longest(64, '1');
    const struct
    {
        const char* sopClass;
        std::string uid;
        std::string name;
    } cases[] = {
        {UID_CTImageStorage, "1.2.3", "CT.1.2.3"},
        {UID_MRImageStorage, longest, "MR." + longest},
        {"1.2.3.4.5", "1.2.3", "OT.1.2.3"},
        {UID_CTImageStorage, longest + "1", ""},
        {UID_CTImageStorage, "../1.2", ""},
        {UID_CTImageStorage, "1.2/3", ""},
        {UID_CTImageStorage, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RetrieveFileName(c.sopClass, c.uid.c_str()), c.name) << c.uid;
}
} // namespace

// A second retrieval while one runs would empty the folder the first is filling.
TEST_F(RetrieveTest, ASecondRetrievalWhileOneRunsIsRefusedAndTheFirstKeepsItsFiles)
{
    std::promise<void> storing;
    std::promise<void> refused;
    std::shared_future<void> goOn = refused.get_future().share();
    TestPacs::Options options = MoveOptions({Ct("1.2.3"), Ct("1.2.4")});
    options.beforeStore = [&storing, goOn] {
        storing.set_value();
        goOn.wait_for(std::chrono::seconds(20));
    };
    TestPacs pacs(options);
    std::thread first([&] { DICOMQuery().Load(RetrieveServerAt(pacs.Port()), "P1", "1.2.840.1"); });
    ASSERT_EQ(storing.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    {
        ZvTest::LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        DICOMQuery().Load(RetrieveServerAt(pacs.Port()), "P2", "1.2.840.2");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_TRUE(log.Contains("A study retrieval is already running; 1.2.840.2 is not loaded."));
    }
    refused.set_value();
    first.join();
    EXPECT_EQ(FolderNames(Folder()), (std::vector<std::string>{"CT.1.2.3", "CT.1.2.4"}));
    EXPECT_EQ(pacs.Received().moveIdentifiers.size(), 1u);
}
