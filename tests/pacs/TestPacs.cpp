#include "TestPacs.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/scp.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace ZvTest
{
namespace
{
// Bounds every wait of the server, so that a test that goes wrong still ends.
constexpr auto kLongestHold = std::chrono::seconds(30);
} // namespace

class TestPacs::Scp : public DcmSCP
{
public:
    explicit Scp(Shared& shared) : m_shared(shared) {}

protected:
    OFCondition handleIncomingCommand(T_DIMSE_Message* message, const DcmPresentationContextInfo& context) override
    {
        if (message->CommandField == DIMSE_C_ECHO_RQ)
        {
            Note("C-ECHO");
            return DcmSCP::handleIncomingCommand(message, context);
        }
        if (message->CommandField == DIMSE_C_MOVE_RQ)
            return HandleMove(message->msg.CMoveRQ, context.presentationContextID);
        if (message->CommandField != DIMSE_C_FIND_RQ)
            return DcmSCP::handleIncomingCommand(message, context);

        T_DIMSE_C_FindRQ& request = message->msg.CFindRQ;
        DcmDataset* identifier = nullptr;
        OFCondition result = receiveFINDRequest(request, context.presentationContextID, identifier);
        if (result.bad())
            return result;
        std::vector<DcmDataset> studies;
        bool answer = false;
        {
            std::lock_guard<std::mutex> lock(m_shared.mutex);
            m_shared.record.commands.push_back("C-FIND");
            m_shared.record.identifiers.push_back(*identifier);
            m_shared.record.findSyntax = context.acceptedTransferSyntax.c_str();
            studies = m_shared.studies;
            answer = m_shared.options.answerFind;
        }
        delete identifier;

        if (!answer)
            return IgnoreFind(context.presentationContextID, request.MessageID);
        for (DcmDataset& study : studies)
        {
            result = sendFINDResponse(context.presentationContextID, request.MessageID,
                                      request.AffectedSOPClassUID, &study, STATUS_FIND_Pending_MatchesAreContinuing);
            if (result.bad())
                return result;
        }
        return sendFINDResponse(context.presentationContextID, request.MessageID, request.AffectedSOPClassUID,
                                nullptr, STATUS_Success);
    }

    void notifyAssociationRequest(const T_ASC_Parameters& parameters, DcmSCPActionType& action) override
    {
        DcmSCP::notifyAssociationRequest(parameters, action);
        const std::string peer = parameters.DULparams.callingPresentationAddress;
        if (peer.rfind("127.0.0.1", 0) != 0)
            action = DCMSCP_ACTION_REFUSE_ASSOCIATION;
        std::lock_guard<std::mutex> lock(m_shared.mutex);
        ++m_shared.record.associations;
        m_shared.record.callingAETitle = parameters.DULparams.callingAPTitle;
        m_shared.record.calledAETitle = parameters.DULparams.calledAPTitle;
    }

    OFBool stopAfterConnectionTimeout() override { return Stopping(); }
    OFBool stopAfterCurrentAssociation() override { return Stopping(); }

private:
    OFCondition HandleMove(T_DIMSE_C_MoveRQ& request, T_ASC_PresentationContextID context)
    {
        DcmDataset* identifier = nullptr;
        OFString destination;
        OFCondition result = receiveMOVERequest(request, context, identifier, destination);
        if (result.bad())
            return result;
        std::vector<SentObject> objects;
        std::string called;
        uint16_t port = 0;
        uint16_t finalStatus = 0;
        std::function<void()> beforeStore;
        int waitSeconds = 0;
        {
            std::lock_guard<std::mutex> lock(m_shared.mutex);
            m_shared.record.commands.push_back("C-MOVE");
            m_shared.record.moveIdentifiers.push_back(*identifier);
            m_shared.record.moveDestination = destination.c_str();
            objects = m_shared.options.moveObjects;
            called = m_shared.options.storeCalledAETitle.empty() ? destination.c_str()
                                                                 : m_shared.options.storeCalledAETitle;
            port = m_shared.options.storePort;
            finalStatus = m_shared.options.moveFinalStatus;
            beforeStore = m_shared.options.beforeStore;
            waitSeconds = m_shared.options.storeWaitSeconds;
        }
        delete identifier;

        if (beforeStore)
            beforeStore();
        const StoreOutcome stored = SendObjects(port, "TESTPACS", called, objects, waitSeconds);
        {
            std::lock_guard<std::mutex> lock(m_shared.mutex);
            m_shared.record.stored = stored;
        }
        return sendMOVEResponse(context, request.MessageID, request.AffectedSOPClassUID, nullptr, finalStatus);
    }

    // Like a server whose search never ends: no response, but it still sees a
    // C-CANCEL or the client leaving.
    OFCondition IgnoreFind(T_ASC_PresentationContextID context, Uint16 messageId)
    {
        const auto deadline = std::chrono::steady_clock::now() + kLongestHold;
        while (!Stopping() && std::chrono::steady_clock::now() < deadline)
        {
            const OFCondition cancel = checkForCANCEL(context, messageId);
            if (cancel != DIMSE_NODATAAVAILABLE)
                return cancel;
        }
        return EC_Normal;
    }

    void Note(const char* command)
    {
        std::lock_guard<std::mutex> lock(m_shared.mutex);
        m_shared.record.commands.push_back(command);
    }

    bool Stopping() const
    {
        std::lock_guard<std::mutex> lock(m_shared.mutex);
        return m_shared.stop;
    }

    Shared& m_shared;
};

TestPacs::Options TestPacs::DefaultOptions()
{
    Options options;
    options.findSyntaxes = {UID_LittleEndianExplicitTransferSyntax, UID_BigEndianExplicitTransferSyntax,
                            UID_LittleEndianImplicitTransferSyntax};
    return options;
}

TestPacs::TestPacs(Options options) : m_scp(std::make_unique<Scp>(m_shared))
{
    m_shared.options = options;
    m_scp->setAETitle("TESTPACS");
    m_scp->setHostLookupEnabled(OFFalse);
    m_scp->setEnableVerification();
    if (!options.findSyntaxes.empty())
    {
        OFList<OFString> syntaxes;
        for (const std::string& syntax : options.findSyntaxes)
            syntaxes.push_back(syntax.c_str());
        m_scp->addPresentationContext(UID_FINDStudyRootQueryRetrieveInformationModel, syntaxes);
    }
    m_scp->addPresentationContext(UID_MOVEPatientRootQueryRetrieveInformationModel,
                                  {UID_LittleEndianExplicitTransferSyntax, UID_BigEndianExplicitTransferSyntax,
                                   UID_LittleEndianImplicitTransferSyntax});
    m_scp->forceAssociationRefuse(options.refuseAssociations);
    // Accept and receive in short turns so that the thread sees a stop request.
    m_scp->setConnectionBlockingMode(DUL_NOBLOCK);
    m_scp->setConnectionTimeout(1);
    m_scp->setDIMSEBlockingMode(DIMSE_NONBLOCKING);
    m_scp->setDIMSETimeout(5);

    // The port is found free and then opened, so another process may take it in
    // between: a few attempts.
    for (int attempt = 0; attempt < 10 && m_port == 0; ++attempt)
    {
        const uint16_t port = FreeLoopbackPort();
        m_scp->setPort(port);
        if (m_scp->openListenPort().good())
            m_port = port;
    }
    if (m_port == 0)
        throw std::runtime_error("The test PACS found no port to listen on");
    m_thread = std::thread([this] { m_scp->acceptAssociations(); });
}

TestPacs::~TestPacs()
{
    {
        std::lock_guard<std::mutex> lock(m_shared.mutex);
        m_shared.stop = true;
    }
    m_thread.join();
}

void TestPacs::SetStudies(std::vector<DcmDataset> studies)
{
    std::lock_guard<std::mutex> lock(m_shared.mutex);
    m_shared.studies = std::move(studies);
}

TestPacs::Record TestPacs::Received() const
{
    std::lock_guard<std::mutex> lock(m_shared.mutex);
    return m_shared.record;
}

uint16_t TestPacs::FreeLoopbackPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0)
        throw std::runtime_error("No socket for a port probe");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(probe);
    if (!bound)
        throw std::runtime_error("No free loopback port");
    return ntohs(address.sin_port);
}

DcmDataset StudyIdentifier(const std::string& uid, const std::string& patientName, const std::string& patientId,
                           const std::string& date, const std::string& description, const std::string& modalities)
{
    DcmDataset study;
    study.putAndInsertString(DCM_QueryRetrieveLevel, "STUDY");
    study.putAndInsertString(DCM_StudyInstanceUID, uid.c_str());
    study.putAndInsertString(DCM_PatientName, patientName.c_str());
    study.putAndInsertString(DCM_PatientID, patientId.c_str());
    study.putAndInsertString(DCM_StudyDate, date.c_str());
    study.putAndInsertString(DCM_StudyID, "");
    study.putAndInsertString(DCM_StudyDescription, description.c_str());
    if (!modalities.empty())
        study.putAndInsertString(DCM_ModalitiesInStudy, modalities.c_str());
    return study;
}
} // namespace ZvTest
