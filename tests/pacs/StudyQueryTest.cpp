#include "DcmnetLog.h"
#include "PacsSettings.h"
#include "TestPacs.h"

#include "pacs/DICOMQuery.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace
{
using ZvTest::DcmnetLog;
using ZvTest::TestPacs;

DicomServerInfo ServerAt(uint16_t port)
{
    return {"Test archive", "TESTPACS", "127.0.0.1", std::to_string(port)};
}

// Every element of an identifier as tag text and value.
std::map<std::string, std::string> Elements(DcmDataset& identifier)
{
    std::map<std::string, std::string> elements;
    for (unsigned long i = 0; i < identifier.card(); ++i)
    {
        DcmElement* element = identifier.getElement(i);
        OFString value;
        element->getOFStringArray(value);
        elements[element->getTag().toString().c_str()] = value.c_str();
    }
    return elements;
}

std::vector<std::string> StudyUids(const std::vector<DicomEntry>& studies)
{
    std::vector<std::string> uids;
    for (const DicomEntry& study : studies)
        uids.push_back(study.studyID);
    return uids;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

// The identifier carries the eight keys of a study-level search: the filter's four
// match values, empty return keys for the rest; the filter's study ID and
// description are not sent.
TEST(StudyQuery, TheIdentifierHoldsTheEightKeysWithTheFiltersMatchValues)
{
    const struct
    {
        DicomEntry filter;
        std::string name, id, date, modality;
    } cases[] = {
        {{}, "", "", "", ""},
        {{"DOE^J*", "PID-7", "20200101-20201231", "1.2.3.4", "Head", "CT\\PT"},
         "DOE^J*", "PID-7", "20200101-20201231", "CT\\PT"},
    };
    ZvTest::PacsSettings settings;
    TestPacs pacs;
    for (const auto& c : cases)
    {
        EXPECT_TRUE(DICOMQuery().Query(ServerAt(pacs.Port()), c.filter).empty());
        TestPacs::Record record = pacs.Received();
        ASSERT_FALSE(record.identifiers.empty());
        EXPECT_EQ(Elements(record.identifiers.back()), (std::map<std::string, std::string>{
                                                           {"(0008,0020)", c.date},
                                                           {"(0008,0052)", "STUDY"},
                                                           {"(0008,0061)", c.modality},
                                                           {"(0008,1030)", ""},
                                                           {"(0010,0010)", c.name},
                                                           {"(0010,0020)", c.id},
                                                           {"(0020,000d)", ""},
                                                           {"(0020,0010)", ""},
                                                       }));
    }
    const TestPacs::Record record = pacs.Received();
    EXPECT_EQ(record.associations, 2);
    EXPECT_EQ(record.commands, (std::vector<std::string>{"C-ECHO", "C-FIND", "C-ECHO", "C-FIND"}));
    EXPECT_EQ(record.callingAETitle, ZvTest::PacsSettings::kAETitle);
    EXPECT_EQ(record.calledAETitle, "TESTPACS");
}

TEST(StudyQuery, StudiesComeBackInResponseOrderWithEveryValue)
{
    ZvTest::PacsSettings settings;
    TestPacs pacs;
    pacs.SetStudies({ZvTest::StudyIdentifier("1.2.840.1", "DOE^JANE", "P1", "20210304", "Chest", "CT\\PT"),
                     ZvTest::StudyIdentifier("1.2.840.2", "ROE^RICHARD", "P2", "20220101", "Head", "MR"),
                     ZvTest::StudyIdentifier("1.2.840.3", "POE^EDGAR", "P3", "20230505", "", "US")});
    DcmnetLog log;

    const std::vector<DicomEntry> studies = DICOMQuery().Query(ServerAt(pacs.Port()), {});

    ASSERT_EQ(studies.size(), 3u);
    EXPECT_EQ(StudyUids(studies), (std::vector<std::string>{"1.2.840.1", "1.2.840.2", "1.2.840.3"}));
    const DicomEntry& first = studies[0];
    EXPECT_EQ(first.name, "DOE^JANE");
    EXPECT_EQ(first.id, "P1");
    EXPECT_EQ(first.studyDate, "20210304");
    EXPECT_EQ(first.studyDescription, "Chest");
    EXPECT_EQ(first.modality, "CT\\PT");
    EXPECT_EQ(studies[2].studyDescription, "");
    EXPECT_TRUE(log.Contains(DcmnetLog::Level::Info, "There are 3 studies available")) << log.Text();
    EXPECT_TRUE(log.Contains(DcmnetLog::Level::Info, "ROE^RICHARD")) << log.Text();
    EXPECT_FALSE(log.Contains(DcmnetLog::Level::Error, "Unable to retrieve all studies")) << log.Text();
}

// A response that leaves ModalitiesInStudy out costs only its own modality: the
// studies after it are still returned.
TEST(StudyQuery, AStudyWithoutModalitiesKeepsTheStudiesAfterIt)
{
    ZvTest::PacsSettings settings;
    TestPacs pacs;
    pacs.SetStudies({ZvTest::StudyIdentifier("1.2.840.1", "A", "P1", "20210304", "", "CT"),
                     ZvTest::StudyIdentifier("1.2.840.2", "B", "P2", "20210305", "", ""),
                     ZvTest::StudyIdentifier("1.2.840.3", "C", "P3", "20210306", "", "MR")});

    const std::vector<DicomEntry> studies = DICOMQuery().Query(ServerAt(pacs.Port()), {});

    EXPECT_EQ(StudyUids(studies), (std::vector<std::string>{"1.2.840.1", "1.2.840.2", "1.2.840.3"}));
    ASSERT_EQ(studies.size(), 3u);
    EXPECT_EQ(studies[1].modality, "");
    EXPECT_EQ(studies[1].name, "B");
    EXPECT_EQ(studies[2].modality, "MR");
}

// A server that accepts Study Root FIND in only one of the three uncompressed
// syntaxes is asked in that one, and its answers read the same.
TEST(StudyQuery, TheFindGoesOnTheOneSyntaxTheServerAccepted)
{
    for (const char* syntax : {UID_LittleEndianImplicitTransferSyntax, UID_BigEndianExplicitTransferSyntax,
                               UID_LittleEndianExplicitTransferSyntax})
    {
        ZvTest::PacsSettings settings;
        TestPacs::Options options = TestPacs::DefaultOptions();
        options.findSyntaxes = {syntax};
        TestPacs pacs(options);
        pacs.SetStudies({ZvTest::StudyIdentifier("1.2.840.9", "DOE^JANE", "P1", "20210304", "Chest", "CT\\PT")});

        const std::vector<DicomEntry> studies = DICOMQuery().Query(ServerAt(pacs.Port()), {});

        EXPECT_EQ(pacs.Received().findSyntax, syntax);
        ASSERT_EQ(studies.size(), 1u) << syntax;
        EXPECT_EQ(studies[0].name, "DOE^JANE");
        EXPECT_EQ(studies[0].modality, "CT\\PT");
    }
}

TEST(StudyQuery, AServerWithoutStudyRootFindIsVerifiedAndReturnsNothing)
{
    ZvTest::PacsSettings settings;
    TestPacs::Options options = TestPacs::DefaultOptions();
    options.findSyntaxes.clear();
    TestPacs pacs(options);
    pacs.SetStudies({ZvTest::StudyIdentifier("1.2.840.1", "A", "P1", "20210304", "", "CT")});
    DcmnetLog log;

    EXPECT_TRUE(DICOMQuery().Query(ServerAt(pacs.Port()), {}).empty());

    EXPECT_EQ(pacs.Received().commands, std::vector<std::string>{"C-ECHO"});
    EXPECT_TRUE(log.Contains(DcmnetLog::Level::Error, "There is no uncompressed presentation context for Study Root FIND"))
        << log.Text();
    EXPECT_TRUE(log.Contains(DcmnetLog::Level::Error, "Unable to retrieve all studies: ")) << log.Text();
}

// A port text is read up to its first non-digit; one that is no port at all, or
// that would wrap past 16 bits onto another port, ends the query before any
// network step.
TEST(StudyQuery, PortTextsAreReadOrRefusedBeforeAnyConnection)
{
    ZvTest::PacsSettings settings;
    TestPacs pacs;
    pacs.SetStudies({ZvTest::StudyIdentifier("1.2.840.1", "A", "P1", "20210304", "", "CT")});

    DicomServerInfo trailing = ServerAt(pacs.Port());
    trailing.port += "abc";
    EXPECT_EQ(DICOMQuery().Query(trailing, {}).size(), 1u);

    for (const std::string& port : {std::string("abc"), std::string("0"), std::string("70000"),
                                   std::to_string(pacs.Port() + 65536)})
    {
        DcmnetLog log;
        DicomServerInfo server = ServerAt(pacs.Port());
        server.port = port;
        EXPECT_TRUE(DICOMQuery().Query(server, {}).empty()) << port;
        EXPECT_TRUE(log.Contains(DcmnetLog::Level::Error, "The port \"" + port + "\" of the PACS server")) << log.Text();
        EXPECT_FALSE(log.Contains(DcmnetLog::Level::Error, "Unable to negotiate association")) << log.Text();
    }
    EXPECT_EQ(pacs.Received().associations, 1);
}

// Nothing listening and a server that refuses the association both end in an
// empty list, at once rather than after the association time-out.
TEST(StudyQuery, AnUnreachableOrRefusingServerGivesAnEmptyListAtOnce)
{
    ZvTest::PacsSettings settings;
    TestPacs::Options refusing = TestPacs::DefaultOptions();
    refusing.refuseAssociations = true;
    TestPacs pacs(refusing);

    for (const uint16_t port : {TestPacs::FreeLoopbackPort(), pacs.Port()})
    {
        DcmnetLog log;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(DICOMQuery().Query(ServerAt(port), {}).empty());
        EXPECT_LT(SecondsSince(start), 30.0);
        EXPECT_TRUE(log.Contains(DcmnetLog::Level::Error, "Unable to negotiate association: ")) << log.Text();
        EXPECT_TRUE(log.Contains(DcmnetLog::Level::Error, "Unable to retrieve all studies: ")) << log.Text();
    }
    EXPECT_TRUE(pacs.Received().commands.empty());
}

TEST(StudyQuery, AServerThatNeverAnswersTheFindIsLeftAfterTheDimseTimeOut)
{
    ZvTest::PacsSettings settings(2);
    TestPacs::Options silent = TestPacs::DefaultOptions();
    silent.answerFind = false;
    TestPacs pacs(silent);
    DcmnetLog log;

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(DICOMQuery().Query(ServerAt(pacs.Port()), {}).empty());

    EXPECT_LT(SecondsSince(start), 10.0);
    EXPECT_EQ(pacs.Received().commands, (std::vector<std::string>{"C-ECHO", "C-FIND"}));
    EXPECT_TRUE(log.Contains(DcmnetLog::Level::Error, "Unable to retrieve all studies: ")) << log.Text();
}
