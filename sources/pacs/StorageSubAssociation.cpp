#include "pacs/StorageSubAssociation.h"

#include "pacs/RetrieveLog.h"

#include "startup/PacsRetrieveGlobals.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/ofstd/ofstd.h>

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <iomanip>
#include <iostream>

namespace
{
constexpr size_t kMaxUidLength = 64;

// Preferred first; the explicit little- and big-endian syntaxes swap on a
// big-endian machine so that the native one comes first.
const char* kAcceptedTransferSyntaxes[] = {
    UID_JPEG2000TransferSyntax,
    UID_JPEG2000LosslessOnlyTransferSyntax,
    UID_JPEGProcess2_4TransferSyntax,
    UID_JPEGProcess1TransferSyntax,
    UID_JPEGProcess14SV1TransferSyntax,
    UID_JPEGLSLossyTransferSyntax,
    UID_JPEGLSLosslessTransferSyntax,
    UID_RLELosslessTransferSyntax,
    UID_MPEG2MainProfileAtMainLevelTransferSyntax,
    UID_MPEG2MainProfileAtHighLevelTransferSyntax,
    UID_MPEG4HighProfileLevel4_1TransferSyntax,
    UID_MPEG4BDcompatibleHighProfileLevel4_1TransferSyntax,
    UID_MPEG4HighProfileLevel4_2_For2DVideoTransferSyntax,
    UID_MPEG4HighProfileLevel4_2_For3DVideoTransferSyntax,
    UID_MPEG4StereoHighProfileLevel4_2TransferSyntax,
    UID_HEVCMainProfileLevel5_1TransferSyntax,
    UID_HEVCMain10ProfileLevel5_1TransferSyntax,
    UID_DeflatedExplicitVRLittleEndianTransferSyntax,
    gLocalByteOrder == EBO_LittleEndian ? UID_LittleEndianExplicitTransferSyntax
                                        : UID_BigEndianExplicitTransferSyntax,
    gLocalByteOrder == EBO_LittleEndian ? UID_BigEndianExplicitTransferSyntax
                                        : UID_LittleEndianExplicitTransferSyntax,
    UID_LittleEndianImplicitTransferSyntax,
};
constexpr int kAcceptedTransferSyntaxCount =
    static_cast<int>(sizeof(kAcceptedTransferSyntaxes) / sizeof(kAcceptedTransferSyntaxes[0]));

// What storeSCP hands to the store callback.
struct StoreCallbackData
{
    T_ASC_Association* association;
    std::string fileName;
    DcmFileFormat* file;
};

std::string OutputPath(const std::string& fileName)
{
    std::string folder = RetrieveDICOMOutputDirectory().c_str();
    if (!folder.empty() && folder.back() != PATH_SEPARATOR)
        folder += PATH_SEPARATOR;
    return folder + fileName;
}

void DeleteFromOutput(const std::string& fileName)
{
    const std::string path = OutputPath(fileName);
    if (!fileName.empty() && OFStandard::fileExists(path.c_str()))
        OFStandard::deleteFile(path.c_str());
}

bool PeerAllowed(const T_ASC_Parameters& parameters, const SubAssociationRules& rules)
{
    if (rules.ownAETitle != parameters.DULparams.calledAPTitle)
    {
        OFLOG_ERROR(RetrieveLog(), "Sub-Association refused: called AE title \"" << parameters.DULparams.calledAPTitle
                                                                          << "\" is not our own");
        return false;
    }
    const std::string peer = parameters.DULparams.callingPresentationAddress;
    if (!rules.anyAddress && std::find(rules.addresses.begin(), rules.addresses.end(), peer) == rules.addresses.end())
    {
        OFLOG_ERROR(RetrieveLog(), "Sub-Association refused: peer " << peer.c_str() << " is not the queried server");
        return false;
    }
    return true;
}

void Refuse(T_ASC_Association* association, T_ASC_RejectParametersReason reason)
{
    T_ASC_RejectParameters rejection = {ASC_RESULT_REJECTEDPERMANENT, ASC_SOURCE_SERVICEUSER, reason};
    ASC_rejectAssociation(association, &rejection);
}

void DropAndDestroy(T_ASC_Association** association)
{
    ASC_dropAssociation(*association);
    ASC_destroyAssociation(association);
    *association = nullptr;
}
} // namespace

std::vector<std::string> ResolveHostAddresses(const std::string& host)
{
    std::vector<std::string> addresses;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return addresses;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next)
    {
        char text[NI_MAXHOST] = {};
        if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof(text), nullptr, 0, NI_NUMERICHOST) == 0)
            addresses.emplace_back(text);
    }
    freeaddrinfo(found);
    return addresses;
}

std::string RetrieveFileName(const char* sopClassUid, const char* sopInstanceUid)
{
    const std::string uid = sopInstanceUid != nullptr ? sopInstanceUid : "";
    const bool valid = !uid.empty() && uid.size() <= kMaxUidLength &&
                       uid.find_first_not_of("0123456789.") == std::string::npos;
    if (!valid)
        return {};
    const char* modality = dcmSOPClassUIDToModality(sopClassUid, "OT");
    return std::string(modality) + "." + uid;
}

void subAssociationCallback(void* callbackData, T_ASC_Network* network, T_ASC_Association** subAssociation)
{
    if (network == nullptr || callbackData == nullptr)
        return;
    const auto& rules = *static_cast<const SubAssociationRules*>(callbackData);
    if (*subAssociation == nullptr)
        acceptSubAssoc(network, subAssociation, rules);
    else
        subOpSCP(subAssociation, rules);
}

OFCondition acceptSubAssoc(T_ASC_Network* network, T_ASC_Association** subAssociation,
                           const SubAssociationRules& rules)
{
    OFCondition result = ASC_receiveAssociation(network, subAssociation, kRetrieveMaxReceivePdu);
    OFString dump;
    if (result.good())
    {
        OFLOG_INFO(RetrieveLog(), "Sub-Association Received");
        OFLOG_DEBUG(RetrieveLog(), "Parameters:" << OFendl << ASC_dumpParameters(dump, (*subAssociation)->params, ASC_ASSOC_RQ));
        if (!PeerAllowed(*(*subAssociation)->params, rules))
        {
            const bool wrongTitle = rules.ownAETitle != (*subAssociation)->params->DULparams.calledAPTitle;
            Refuse(*subAssociation, wrongTitle ? ASC_REASON_SU_CALLEDAETITLENOTRECOGNIZED : ASC_REASON_SU_NOREASON);
            DropAndDestroy(subAssociation);
            return DUL_ASSOCIATIONREJECTED;
        }

        const char* verification[] = {UID_VerificationSOPClass};
        result = ASC_acceptContextsWithPreferredTransferSyntaxes((*subAssociation)->params, verification, 1,
                                                                 kAcceptedTransferSyntaxes,
                                                                 kAcceptedTransferSyntaxCount);
        if (result.good())
            result = ASC_acceptContextsWithPreferredTransferSyntaxes(
                (*subAssociation)->params, dcmAllStorageSOPClassUIDs, numberOfDcmAllStorageSOPClassUIDs,
                kAcceptedTransferSyntaxes, kAcceptedTransferSyntaxCount);
    }
    if (result.good())
        result = ASC_acknowledgeAssociation(*subAssociation);
    if (result.good())
    {
        OFLOG_INFO(RetrieveLog(), "Sub-Association Acknowledged (Max Send PDV: " << (*subAssociation)->sendPDVLength << ")");
        if (ASC_countAcceptedPresentationContexts((*subAssociation)->params) == 0)
            OFLOG_INFO(RetrieveLog(), "    (but no valid presentation contexts)");
        OFLOG_DEBUG(RetrieveLog(), ASC_dumpParameters(dump, (*subAssociation)->params, ASC_ASSOC_AC));
        return result;
    }

    OFLOG_ERROR(RetrieveLog(), DimseCondition::dump(dump, result));
    if (*subAssociation != nullptr)
        DropAndDestroy(subAssociation);
    return result;
}

OFCondition subOpSCP(T_ASC_Association** subAssociation, const SubAssociationRules& rules)
{
    if (!ASC_dataWaiting(*subAssociation, 0))
        return DIMSE_NODATAAVAILABLE;

    T_DIMSE_Message message;
    T_ASC_PresentationContextID context = 0;
    OFCondition result = DIMSE_receiveCommand(*subAssociation, DIMSE_NONBLOCKING, rules.dimseTimeoutSeconds,
                                              &context, &message, nullptr);
    if (result == EC_Normal)
    {
        switch (message.CommandField)
        {
        case DIMSE_C_STORE_RQ: result = storeSCP(*subAssociation, &message, context, rules); break;
        case DIMSE_C_ECHO_RQ: result = echoSCP(*subAssociation, &message, context); break;
        default:
        {
            OFString dump;
            result = DIMSE_BADCOMMANDTYPE;
            OFLOG_ERROR(RetrieveLog(), "Expected C-ECHO or C-STORE request but received DIMSE command 0x"
                                   << STD_NAMESPACE hex << STD_NAMESPACE setfill('0') << STD_NAMESPACE setw(4)
                                   << static_cast<unsigned>(message.CommandField));
            OFLOG_DEBUG(RetrieveLog(), DIMSE_dumpMessage(dump, message, DIMSE_INCOMING, nullptr, context));
            break;
        }
        }
    }

    if (result == DUL_PEERREQUESTEDRELEASE)
    {
        result = ASC_acknowledgeRelease(*subAssociation);
        DropAndDestroy(subAssociation);
        return result;
    }
    if (result == DUL_PEERABORTEDASSOCIATION)
    {
        // The server ended it; nothing to answer.
    }
    else if (result != EC_Normal)
    {
        OFString dump;
        OFLOG_ERROR(RetrieveLog(), "DIMSE failure (aborting sub-association): " << DimseCondition::dump(dump, result));
        ASC_abortAssociation(*subAssociation);
    }
    if (result != EC_Normal)
        DropAndDestroy(subAssociation);
    return result;
}

OFCondition echoSCP(T_ASC_Association* association, T_DIMSE_Message* message,
                    T_ASC_PresentationContextID presentationContext)
{
    OFString dump;
    if (RetrieveDebugEnabled())
    {
        OFLOG_INFO(RetrieveLog(), "Received Echo Request");
        OFLOG_DEBUG(RetrieveLog(), DIMSE_dumpMessage(dump, message->msg.CEchoRQ, DIMSE_INCOMING, nullptr,
                                             presentationContext));
    }
    else
    {
        OFLOG_INFO(RetrieveLog(), "Received Echo Request (MsgID " << message->msg.CEchoRQ.MessageID << ")");
    }
    const OFCondition result =
        DIMSE_sendEchoResponse(association, presentationContext, &message->msg.CEchoRQ, STATUS_Success, nullptr);
    if (result.bad())
        OFLOG_ERROR(RetrieveLog(), "Echo SCP Failed: " << DimseCondition::dump(dump, result));
    return result;
}

OFCondition storeSCP(T_ASC_Association* association, T_DIMSE_Message* message,
                     T_ASC_PresentationContextID presentationContext, const SubAssociationRules& rules)
{
    T_DIMSE_C_StoreRQ* request = &message->msg.CStoreRQ;
    const std::string fileName = RetrieveFileName(request->AffectedSOPClassUID, request->AffectedSOPInstanceUID);

    OFString dump;
    if (RetrieveDebugEnabled())
    {
        OFLOG_INFO(RetrieveLog(), "Received Store Request");
        OFLOG_DEBUG(RetrieveLog(), DIMSE_dumpMessage(dump, *request, DIMSE_INCOMING, nullptr, presentationContext));
    }
    else
    {
        OFLOG_INFO(RetrieveLog(), "Received Store Request (MsgID " << request->MessageID << ", "
                                                          << dcmSOPClassUIDToModality(request->AffectedSOPClassUID, "OT")
                                                          << ")");
    }

    DcmFileFormat file;
    file.getMetaInfo()->putAndInsertString(DCM_SourceApplicationEntityTitle,
                                           association->params->DULparams.callingAPTitle);
    StoreCallbackData data{association, fileName, &file};
    DcmDataset* dataset = file.getDataset();
    const OFCondition result =
        DIMSE_storeProvider(association, presentationContext, request, nullptr, OFTrue, &dataset, storeSCPCallback,
                            &data, DIMSE_NONBLOCKING, rules.dimseTimeoutSeconds);
    if (result.bad())
    {
        OFLOG_ERROR(RetrieveLog(), "Store SCP Failed: " << DimseCondition::dump(dump, result));
        DeleteFromOutput(fileName);
    }
    return result;
}

void storeSCPCallback(void* callbackData, T_DIMSE_StoreProgress* progress, T_DIMSE_C_StoreRQ* request,
                      char* /*imageFileName*/, DcmDataset** imageDataSet, T_DIMSE_C_StoreRSP* response,
                      DcmDataset** statusDetail)
{
    static OFLogger progressLog = OFLog::getLogger("dcmtk.apps.movescu.progress");
    if (progressLog.getChainedLogLevel() == OFLogger::INFO_LOG_LEVEL)
    {
        switch (progress->state)
        {
        case DIMSE_StoreBegin: STD_NAMESPACE cout << "RECV: " << STD_NAMESPACE flush; break;
        case DIMSE_StoreEnd: STD_NAMESPACE cout << OFendl << STD_NAMESPACE flush; break;
        default: STD_NAMESPACE cout << '.' << STD_NAMESPACE flush; break;
        }
    }
    if (progress->state != DIMSE_StoreEnd)
        return;

    *statusDetail = nullptr;
    auto* data = static_cast<StoreCallbackData*>(callbackData);
    if (data->fileName.empty())
    {
        // A UID that is no UID would name a path of the peer's choosing.
        OFLOG_ERROR(RetrieveLog(), "bad SOP Instance UID, object not stored: " << request->AffectedSOPInstanceUID);
        response->DimseStatus = STATUS_STORE_Error_CannotUnderstand;
        return;
    }
    if (imageDataSet == nullptr || *imageDataSet == nullptr)
    {
        response->DimseStatus = STATUS_STORE_Error_CannotUnderstand;
        return;
    }

    const std::string path = OutputPath(data->fileName);
    if (OFStandard::fileExists(path.c_str()))
        OFLOG_WARN(RetrieveLog(), "DICOM file already exists, overwriting: " << path.c_str());
    const E_TransferSyntax arrived = (*imageDataSet)->getOriginalXfer();
    // Updating (not keeping) the meta header is what retains its SourceApplicationEntityTitle.
    const OFCondition written = data->file->saveFile(path.c_str(), arrived, EET_UndefinedLength, EGL_recalcGL,
                                                     EPD_withoutPadding, 0, 0, EWM_updateMeta);
    if (written.bad())
    {
        OFLOG_ERROR(RetrieveLog(), "cannot write DICOM file: " << path.c_str());
        response->DimseStatus = STATUS_STORE_Refused_OutOfResources;
        OFStandard::deleteFile(path.c_str());
    }

    if (response->DimseStatus != STATUS_Success)
        return;
    OFString sopClass;
    OFString sopInstance;
    if ((*imageDataSet)->findAndGetOFString(DCM_SOPClassUID, sopClass).bad() ||
        (*imageDataSet)->findAndGetOFString(DCM_SOPInstanceUID, sopInstance).bad())
    {
        OFLOG_FATAL(RetrieveLog(), "bad DICOM file: " << data->fileName.c_str());
        response->DimseStatus = STATUS_STORE_Error_CannotUnderstand;
    }
    else if (sopClass != request->AffectedSOPClassUID || sopInstance != request->AffectedSOPInstanceUID)
    {
        response->DimseStatus = STATUS_STORE_Error_DataSetDoesNotMatchSOPClass;
    }
}
