#include "pacs/RetrieveDICOM.h"

#include "pacs/DICOMQuery.h"
#include "pacs/RetrieveLog.h"
#include "pacs/StorageSubAssociation.h"

#include "configsettings/ConfigManager.h"
#include "startup/PacsRetrieveGlobals.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/dcmnet/dul.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/ofstd/ofstd.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace
{
constexpr int kRetrieveAcseTimeoutSeconds = 30;
constexpr size_t kMaxPeerAddressLength = 128;
constexpr T_ASC_PresentationContextID kFindContext = 1;
constexpr T_ASC_PresentationContextID kMoveContext = 3;

// What moveCallback needs to know about the exchange.
struct MoveCallbackData
{
    T_ASC_Association* association;
    T_ASC_PresentationContextID context;
};

std::string LocalHostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return {};
    return name;
}

// Reverse look-ups would put a host name where the peer check compares numeric
// addresses; restored when the retrieval ends.
class NumericPeerAddresses
{
public:
    NumericPeerAddresses() : m_before(dcmDisableGethostbyaddr.get()) { dcmDisableGethostbyaddr.set(OFTrue); }
    ~NumericPeerAddresses() { dcmDisableGethostbyaddr.set(m_before); }

private:
    OFBool m_before;
};

// The network, association and socket library of one retrieval, released in the
// order the toolkit needs whichever way the retrieval ends.
class Connection
{
public:
    Connection() { OFStandard::initializeNetwork(); }
    ~Connection()
    {
        OFString text;
        if (m_association != nullptr)
        {
            const OFCondition destroyed = ASC_destroyAssociation(&m_association);
            if (destroyed.bad())
                OFLOG_FATAL(RetrieveLog(), DimseCondition::dump(text, destroyed));
        }
        else if (m_parameters != nullptr)
        {
            ASC_destroyAssociationParameters(&m_parameters);
        }
        if (m_network != nullptr)
        {
            const OFCondition dropped = ASC_dropNetwork(&m_network);
            if (dropped.bad())
                OFLOG_FATAL(RetrieveLog(), DimseCondition::dump(text, dropped));
        }
        OFStandard::shutdownNetwork();
    }

    T_ASC_Network* m_network = nullptr;
    T_ASC_Parameters* m_parameters = nullptr;
    T_ASC_Association* m_association = nullptr;
};

bool OutputFolderUsable()
{
    const OFString& folder = RetrieveDICOMOutputDirectory();
    if (!OFStandard::dirExists(folder))
    {
        OFLOG_FATAL(RetrieveLog(), "specified output directory does not exist");
        return false;
    }
    if (!OFStandard::isWriteable(folder))
    {
        OFLOG_FATAL(RetrieveLog(), "specified output directory is not writeable");
        return false;
    }
    return true;
}

// Requests the association with the two proposed contexts; false, with the reason
// logged, when no C-MOVE can be sent on it.
bool Associate(Connection& connection, const std::string& peerAddress, const std::string& peerAETitle,
               const std::string& ownAETitle)
{
    OFString text;
    OFCondition result = ASC_createAssociationParameters(&connection.m_parameters, kRetrieveMaxReceivePdu);
    if (result.good())
    {
        ASC_setAPTitles(connection.m_parameters, ownAETitle.c_str(), peerAETitle.c_str(), nullptr);
        result = ASC_setPresentationAddresses(connection.m_parameters, LocalHostName().c_str(), peerAddress.c_str());
    }
    if (result.good())
        result = addMoveContext(connection.m_parameters, kFindContext, UID_FINDPatientRootQueryRetrieveInformationModel);
    if (result.good())
        result = addMoveContext(connection.m_parameters, kMoveContext, UID_MOVEPatientRootQueryRetrieveInformationModel);
    if (result.bad())
    {
        OFLOG_FATAL(RetrieveLog(), DimseCondition::dump(text, result));
        return false;
    }

    OFLOG_DEBUG(RetrieveLog(), "Request Parameters:" << OFendl
                                             << ASC_dumpParameters(text, connection.m_parameters, ASC_ASSOC_RQ));
    OFLOG_INFO(RetrieveLog(), "Requesting Association");
    result = ASC_requestAssociation(connection.m_network, connection.m_parameters, &connection.m_association);
    if (connection.m_association != nullptr)
        connection.m_parameters = nullptr; // now owned by the association
    if (result.bad())
    {
        if (result == DUL_ASSOCIATIONREJECTED)
        {
            T_ASC_RejectParameters rejection;
            ASC_getRejectParameters(connection.m_association->params, &rejection);
            OFLOG_FATAL(RetrieveLog(), "Association Rejected:" << OFendl << ASC_printRejectParameters(text, &rejection));
        }
        else
        {
            OFLOG_FATAL(RetrieveLog(), "Association Request Failed:" << OFendl << DimseCondition::dump(text, result));
        }
        return false;
    }

    OFLOG_DEBUG(RetrieveLog(), "Association Parameters Negotiated:"
                           << OFendl << ASC_dumpParameters(text, connection.m_association->params, ASC_ASSOC_AC));
    if (ASC_countAcceptedPresentationContexts(connection.m_association->params) == 0)
    {
        OFLOG_FATAL(RetrieveLog(), "No Acceptable Presentation Contexts");
        return false;
    }
    OFLOG_INFO(RetrieveLog(), "Association Accepted (Max Send PDV: " << connection.m_association->sendPDVLength << ")");
    return true;
}

void TearDown(Connection& connection, const OFCondition& moved)
{
    OFString text;
    OFCondition result = EC_Normal;
    if (moved == EC_Normal)
    {
        OFLOG_INFO(RetrieveLog(), "Releasing Association");
        result = ASC_releaseAssociation(connection.m_association);
        if (result.bad())
            OFLOG_FATAL(RetrieveLog(), "Association Release Failed:" << OFendl << DimseCondition::dump(text, result));
        return;
    }
    if (moved == DUL_PEERREQUESTEDRELEASE)
    {
        OFLOG_ERROR(RetrieveLog(), "Protocol Error: Peer requested release (Aborting)");
    }
    else if (moved == DUL_PEERABORTEDASSOCIATION)
    {
        OFLOG_INFO(RetrieveLog(), "Peer Aborted Association");
        return;
    }
    else
    {
        OFLOG_ERROR(RetrieveLog(), "Move SCU Failed: " << DimseCondition::dump(text, moved));
    }
    OFLOG_INFO(RetrieveLog(), "Aborting Association");
    result = ASC_abortAssociation(connection.m_association);
    if (result.bad())
        OFLOG_FATAL(RetrieveLog(), "Association Abort Failed: " << DimseCondition::dump(text, result));
}
} // namespace

DcmDataset& RetrieveIdentifierKeys()
{
    // Lives for the whole process; each retrieval replaces the keys it puts in.
    static DcmDataset* const keys = new DcmDataset;
    return *keys;
}

void addIdentifierKey(const std::string& key)
{
    unsigned int group = 0xffff;
    unsigned int element = 0xffff;
    const size_t equals = key.find('=');
    const std::string name = key.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : key.substr(equals + 1);

    DcmTagKey tagKey;
    if (sscanf(key.c_str(), "%x,%x=", &group, &element) == 2 && group <= 0xffff && element <= 0xffff)
    {
        tagKey = DcmTagKey(static_cast<Uint16>(group), static_cast<Uint16>(element));
    }
    else
    {
        const DcmDataDictionary& dictionary = dcmDataDict.rdlock();
        const DcmDictEntry* entry = dictionary.findEntry(name.c_str());
        if (entry != nullptr)
            tagKey = entry->getKey();
        else
            STD_NAMESPACE cout << "bad key format or dictionary name not found in dictionary: " << name;
        dcmDataDict.rdunlock();
        if (entry == nullptr)
            return;
    }

    char tagText[32];
    snprintf(tagText, sizeof(tagText), "(%04x,%04x)", tagKey.getGroup(), tagKey.getElement());
    const DcmTag tag(tagKey);
    if (tag.error().bad())
        STD_NAMESPACE cout << "unknown tag: " << tagText;
    DcmElement* created = DcmItem::newDicomElement(tag);
    if (created == nullptr)
    {
        STD_NAMESPACE cout << "cannot create element for tag: " << tagText;
        return;
    }
    if (!value.empty() && created->putString(value.c_str()).bad())
        STD_NAMESPACE cout << "cannot put tag value: " << tagText << "=\"" << value << "\"";
    if (RetrieveIdentifierKeys().insert(created, OFTrue).bad())
    {
        STD_NAMESPACE cout << "cannot insert tag: " << tagText;
        delete created;
    }
}

OFCondition addMoveContext(T_ASC_Parameters* parameters, T_ASC_PresentationContextID id, const char* abstractSyntax)
{
    const char* syntaxes[] = {
        gLocalByteOrder == EBO_LittleEndian ? UID_LittleEndianExplicitTransferSyntax
                                            : UID_BigEndianExplicitTransferSyntax,
        gLocalByteOrder == EBO_LittleEndian ? UID_BigEndianExplicitTransferSyntax
                                            : UID_LittleEndianExplicitTransferSyntax,
        UID_LittleEndianImplicitTransferSyntax,
    };
    return ASC_addPresentationContext(parameters, id, abstractSyntax, syntaxes, 3);
}

void moveCallback(void* callbackData, T_DIMSE_C_MoveRQ* /*request*/, int responseCount, T_DIMSE_C_MoveRSP* response)
{
    const auto* data = static_cast<const MoveCallbackData*>(callbackData);
    if (RetrieveDebugEnabled())
    {
        OFString dump;
        OFLOG_INFO(RetrieveLog(), "Received Move Response " << responseCount);
        OFLOG_DEBUG(RetrieveLog(), DIMSE_dumpMessage(dump, *response, DIMSE_INCOMING, nullptr, data->context));
    }
    else
    {
        OFLOG_INFO(RetrieveLog(), "Received Move Response " << responseCount << " ("
                                                    << DU_cmoveStatusString(response->DimseStatus) << ")");
    }
}

OFCondition moveSCU(T_ASC_Association* association, T_ASC_Network* network, void* subAssociationData,
                    int dimseTimeoutSeconds, bool& failed)
{
    const DIC_US messageId = association->nextMsgID++;
    DcmDataset identifier;
    identifier.copyFrom(RetrieveIdentifierKeys());

    const T_ASC_PresentationContextID context =
        ASC_findAcceptedPresentationContextID(association, UID_MOVEPatientRootQueryRetrieveInformationModel);
    if (context == 0)
        return DIMSE_NOVALIDPRESENTATIONCONTEXTID;

    T_DIMSE_C_MoveRQ request{};
    request.MessageID = messageId;
    OFStandard::strlcpy(request.AffectedSOPClassUID, UID_MOVEPatientRootQueryRetrieveInformationModel,
                        sizeof(request.AffectedSOPClassUID));
    request.Priority = DIMSE_PRIORITY_MEDIUM;
    request.DataSetType = DIMSE_DATASET_PRESENT;
    ASC_getAPTitles(association->params, request.MoveDestination, sizeof(request.MoveDestination), nullptr, 0,
                    nullptr, 0);

    OFString dump;
    if (RetrieveDebugEnabled())
    {
        OFLOG_INFO(RetrieveLog(), "Sending Move Request");
        OFLOG_DEBUG(RetrieveLog(), DIMSE_dumpMessage(dump, request, DIMSE_OUTGOING, nullptr, context));
    }
    else
    {
        OFLOG_INFO(RetrieveLog(), "Sending Move Request (MsgID " << messageId << ")");
    }
    OFLOG_INFO(RetrieveLog(), "Request Identifiers:" << OFendl << DcmObject::PrintHelper(identifier));

    MoveCallbackData callbackData{association, context};
    T_DIMSE_C_MoveRSP response{};
    DcmDataset* statusDetail = nullptr;
    DcmDataset* responseIdentifiers = nullptr;
    const OFCondition result = DIMSE_moveUser(association, context, &request, &identifier, moveCallback,
                                              &callbackData, DIMSE_NONBLOCKING, dimseTimeoutSeconds, network,
                                              subAssociationCallback, subAssociationData, &response, &statusDetail,
                                              &responseIdentifiers, OFTrue);
    if (result == EC_Normal)
    {
        const Uint16 status = response.DimseStatus;
        if (status == STATUS_Success || status == STATUS_MOVE_Cancel)
        {
        }
        else if (status == STATUS_MOVE_Warning_SubOperationsCompleteOneOrMoreFailures)
        {
            failed = true;
            OFLOG_WARN(RetrieveLog(), "Move response with warning status (" << DU_cmoveStatusString(status) << ")");
        }
        else
        {
            failed = true;
            OFLOG_WARN(RetrieveLog(), "Move response with error status (" << DU_cmoveStatusString(status) << ")");
        }
        if (RetrieveDebugEnabled())
        {
            OFLOG_INFO(RetrieveLog(), "Received Final Move Response");
            OFLOG_DEBUG(RetrieveLog(), DIMSE_dumpMessage(dump, response, DIMSE_INCOMING, nullptr, context));
            if (responseIdentifiers != nullptr)
                OFLOG_DEBUG(RetrieveLog(), "Response Identifiers:" << OFendl << DcmObject::PrintHelper(*responseIdentifiers));
        }
        else
        {
            OFLOG_INFO(RetrieveLog(), "Received Final Move Response (" << DU_cmoveStatusString(status) << ")");
        }
    }
    else
    {
        OFLOG_ERROR(RetrieveLog(), "Move Request Failed: " << DimseCondition::dump(dump, result));
    }
    if (statusDetail != nullptr)
    {
        OFLOG_DEBUG(RetrieveLog(), "Status Detail:" << OFendl << DcmObject::PrintHelper(*statusDetail));
        delete statusDetail;
    }
    delete responseIdentifiers;
    return result;
}

bool RetrieveDICOM(const std::string& peerHost, unsigned int peerPort, std::string& peerAETitle,
                   unsigned int retrievePort, const std::string& ownAETitle, const std::string& patientId,
                   const std::string& study)
{
    const std::string peerAddress = peerHost + ":" + std::to_string(peerPort);
    if (peerAddress.size() > kMaxPeerAddressLength)
    {
        OFLOG_FATAL(RetrieveLog(), "peer address longer than " << kMaxPeerAddressLength << " characters");
        return true;
    }

    Connection connection;
    // Study level, keyed by the Study Instance UID that the study search returns.
    addIdentifierKey("QueryRetrieveLevel=STUDY");
    addIdentifierKey("PatientID=" + patientId);
    addIdentifierKey("StudyInstanceUID=" + study);
    RetrieveDICOMOutputDirectory() = OFString(TQ::FileSystem::GetNativePathString(TQ::FileSystem::GetAbsolutePath(
                                                  DICOMQuery::kRetrieveFolder, TQ::Location::LocalAppData))
                                                  .c_str());

    OFLOG_DEBUG(RetrieveLog(), "DCMTK " << OFFIS_DCMTK_VERSION << " " << OFFIS_DCMTK_RELEASEDATE);
    if (!dcmDataDict.isDictionaryLoaded())
        OFLOG_WARN(RetrieveLog(), "no data dictionary loaded, check environment variable: " << DCM_DICT_ENVIRONMENT_VARIABLE);
    if (!OutputFolderUsable())
        return true;

    OFString text;
    const OFCondition network =
        ASC_initializeNetwork(NET_ACCEPTORREQUESTOR, static_cast<int>(retrievePort), kRetrieveAcseTimeoutSeconds,
                              &connection.m_network);
    if (network.bad())
    {
        OFLOG_FATAL(RetrieveLog(), "cannot create network: " << DimseCondition::dump(text, network));
        return true;
    }

    const NumericPeerAddresses numeric;
    if (!Associate(connection, peerAddress, peerAETitle, ownAETitle))
        return true;

    SubAssociationRules rules;
    rules.ownAETitle = ownAETitle;
    rules.addresses = ResolveHostAddresses(peerHost);
    rules.anyAddress = ConfigManager::GetBoolVariable(DICOMQuery::kRetrieveFromAnyAddressSetting);
    rules.dimseTimeoutSeconds = std::max(1, ConfigManager::GetIntVariable(DICOMQuery::kDimseTimeoutSetting));

    bool failed = false;
    const OFCondition moved =
        moveSCU(connection.m_association, connection.m_network, &rules, rules.dimseTimeoutSeconds, failed);
    TearDown(connection, moved);
    return failed;
}
