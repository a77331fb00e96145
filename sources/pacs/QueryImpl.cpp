#include "pacs/QueryImpl.h"

#include "pacs/DICOMQuery.h"
#include "pacs/DicomPort.h"

#include "configsettings/ConfigManager.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/dcmnet/scu.h>

#include <algorithm>
#include <optional>

namespace
{
constexpr Uint32 kAcseTimeoutSeconds = 30;

OFString ToOF(const std::string& text)
{
    return OFString(text.data(), text.size());
}

// Every value of the attribute as one text; empty when the response left it out
// (or holds it in a form that is no text), so that one incomplete response costs
// only its own fields.
std::string Attribute(DcmDataset& response, const DcmTagKey& tag)
{
    OFString value;
    if (response.findAndGetOFStringArray(tag, value, OFFalse).bad())
        return {};
    return std::string(value.c_str(), value.length());
}

DicomEntry EntryOf(DcmDataset& response)
{
    DicomEntry entry;
    entry.studyID = Attribute(response, DCM_StudyInstanceUID);
    entry.name = Attribute(response, DCM_PatientName);
    entry.id = Attribute(response, DCM_PatientID);
    entry.studyDate = Attribute(response, DCM_StudyDate);
    entry.studyDescription = Attribute(response, DCM_StudyDescription);
    entry.modality = Attribute(response, DCM_ModalitiesInStudy);
    return entry;
}

// Study Root FIND in the first transfer syntax of the preferred order the server
// accepted; 0 when it accepted none.
T_ASC_PresentationContextID FindContext(DcmSCU& scu)
{
    for (const char* syntax : {UID_LittleEndianExplicitTransferSyntax, UID_BigEndianExplicitTransferSyntax,
                               UID_LittleEndianImplicitTransferSyntax})
    {
        const T_ASC_PresentationContextID id =
            scu.findPresentationContextID(UID_FINDStudyRootQueryRetrieveInformationModel, syntax);
        if (id != 0)
            return id;
    }
    return 0;
}

void Configure(DcmSCU& scu, const DicomServerInfo& server, uint16_t port)
{
    scu.setAETitle(ToOF(ConfigManager::GetStringVariable(DICOMQuery::kAETitleSetting)));
    scu.setPeerHostName(ToOF(server.host));
    scu.setPeerPort(port);
    scu.setPeerAETitle(ToOF(server.aeTitle));
    scu.setACSETimeout(kAcseTimeoutSeconds);
    // A server that stops answering must not hold the host's thread for ever.
    scu.setDIMSEBlockingMode(DIMSE_NONBLOCKING);
    scu.setDIMSETimeout(
        static_cast<Uint32>(std::max(1, ConfigManager::GetIntVariable(DICOMQuery::kDimseTimeoutSetting))));

    const OFList<OFString> syntaxes = {UID_LittleEndianExplicitTransferSyntax, UID_BigEndianExplicitTransferSyntax,
                                       UID_LittleEndianImplicitTransferSyntax};
    for (const char* model : {UID_FINDStudyRootQueryRetrieveInformationModel,
                              UID_MOVEStudyRootQueryRetrieveInformationModel,
                              UID_MOVEPatientRootQueryRetrieveInformationModel, UID_VerificationSOPClass})
        scu.addPresentationContext(model, syntaxes);
}
} // namespace

void QueryImpl(DicomServerInfo server, DcmDataset identifier, std::vector<DicomEntry>* results)
{
    const std::optional<uint16_t> port = ReadDicomPort(server.port);
    if (!port)
    {
        DCMNET_ERROR("The port \"" << ToOF(server.port) << "\" of the PACS server \"" << ToOF(server.name)
                                   << "\" is not a number from 1 to 65535");
        return;
    }

    DcmSCU scu;
    Configure(scu, server, *port);

    OFCondition result = scu.initNetwork();
    if (result.bad())
        DCMNET_ERROR("Unable to set up the network: " << result.text());
    result = scu.negotiateAssociation();
    if (result.bad())
        DCMNET_ERROR("Unable to negotiate association: " << result.text());
    result = scu.sendECHORequest(0);
    if (result.bad())
        DCMNET_ERROR("Could not process C-ECHO with the server: " << result.text());
    const T_ASC_PresentationContextID context = FindContext(scu);
    if (context == 0)
        DCMNET_ERROR("There is no uncompressed presentation context for Study Root FIND");

    OFList<QRResponse*> responses;
    result = scu.sendFINDRequest(context, &identifier, &responses);
    if (result.good())
    {
        const auto studies = std::count_if(responses.begin(), responses.end(),
                                           [](const QRResponse* response) { return response->m_dataset != nullptr; });
        DCMNET_INFO("There are " << studies << " studies available");
        for (QRResponse* response : responses)
        {
            if (response->m_dataset == nullptr)
                continue;
            results->push_back(EntryOf(*response->m_dataset));
            DCMNET_INFO(ToOF(results->back().name));
        }
    }
    else
    {
        DCMNET_ERROR("Unable to retrieve all studies: " << result.text());
    }

    for (QRResponse* response : responses)
        delete response;
    // A C-FIND that went out and failed leaves the server in an unknown state, and
    // one that stopped answering would never answer a release request either.
    if (scu.isConnected())
    {
        if (context != 0 && result.bad())
            scu.abortAssociation();
        else
            scu.releaseAssociation();
    }
}
