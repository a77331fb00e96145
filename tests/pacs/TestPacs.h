#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>

#include "StoreSender.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZvTest
{
// A PACS on an ephemeral loopback port, served on a thread of its own: it answers
// C-ECHO, C-FIND with one pending response per canned identifier and a final
// success, and a Patient Root C-MOVE by storing its objects on the loopback's
// storage port before the scripted final status; it records what it received.
// Peers other than the loopback are refused.
class TestPacs
{
public:
    struct Options
    {
        // The transfer syntaxes it accepts for Study Root FIND, its preferred first;
        // none leaves that model out.
        std::vector<std::string> findSyntaxes;
        // False: a C-FIND is received and never answered, though a C-CANCEL or an
        // abort still ends it.
        bool answerFind = true;
        bool refuseAssociations = false;
        // What a C-MOVE sends, to 127.0.0.1 at storePort, called by storeCalledAETitle
        // (the move destination when empty), and the final status it answers.
        std::vector<SentObject> moveObjects;
        uint16_t storePort = 1117;
        std::string storeCalledAETitle;
        uint16_t moveFinalStatus = 0x0000;
        // Runs on the server's thread just before the objects are sent.
        std::function<void()> beforeStore;
        // Bounds each wait of the storage association.
        int storeWaitSeconds = 30;
    };
    static Options DefaultOptions();

    struct Record
    {
        int associations = 0;
        std::string callingAETitle;
        std::string calledAETitle;
        // "C-ECHO", "C-FIND" and "C-MOVE" in the order they arrived.
        std::vector<std::string> commands;
        // The identifier of every C-FIND.
        std::vector<DcmDataset> identifiers;
        // The transfer syntax of the context the last C-FIND came on.
        std::string findSyntax;
        // The identifier and the move destination of every C-MOVE.
        std::vector<DcmDataset> moveIdentifiers;
        std::string moveDestination;
        // What sending the objects of the last C-MOVE gave.
        StoreOutcome stored;
    };

    explicit TestPacs(Options options = DefaultOptions());
    ~TestPacs();

    TestPacs(const TestPacs&) = delete;
    TestPacs& operator=(const TestPacs&) = delete;

    uint16_t Port() const { return m_port; }
    // The identifiers that answer every C-FIND from now on, in order.
    void SetStudies(std::vector<DcmDataset> studies);
    Record Received() const;

    // A loopback port that nothing listens on at the moment of the call.
    static uint16_t FreeLoopbackPort();

    // What the server's thread shares with the test.
    struct Shared
    {
        Options options;
        mutable std::mutex mutex;
        bool stop = false;
        std::vector<DcmDataset> studies;
        Record record;
    };

private:
    class Scp;

    Shared m_shared;
    std::unique_ptr<Scp> m_scp;
    uint16_t m_port = 0;
    std::thread m_thread;
};

// A study identifier as a server returns it; an empty modalities text leaves
// ModalitiesInStudy out.
DcmDataset StudyIdentifier(const std::string& uid, const std::string& patientName, const std::string& patientId,
                           const std::string& date, const std::string& description, const std::string& modalities);
} // namespace ZvTest
