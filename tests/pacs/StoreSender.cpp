#include "StoreSender.h"

#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/ofstd/ofstd.h>

namespace ZvTest
{
namespace
{
constexpr T_ASC_PresentationContextID kVerificationContext = 255;
} // namespace

StoreOutcome SendObjects(uint16_t port, const std::string& callingAETitle, const std::string& calledAETitle,
                         std::vector<SentObject>& objects, int waitSeconds)
{
    StoreOutcome outcome;
    T_ASC_Network* network = nullptr;
    if (ASC_initializeNetwork(NET_REQUESTOR, 0, waitSeconds, &network).bad())
        return outcome;
    T_ASC_Parameters* parameters = nullptr;
    ASC_createAssociationParameters(&parameters, 16384);
    ASC_setAPTitles(parameters, callingAETitle.c_str(), calledAETitle.c_str(), nullptr);
    const std::string peer = "127.0.0.1:" + std::to_string(port);
    ASC_setPresentationAddresses(parameters, "localhost", peer.c_str());
    for (size_t index = 0; index < objects.size(); ++index)
    {
        const char* syntax[] = {objects[index].transferSyntax.c_str()};
        ASC_addPresentationContext(parameters, static_cast<T_ASC_PresentationContextID>(2 * index + 1),
                                   objects[index].sopClass.c_str(), syntax, 1);
    }

    const char* verificationSyntax[] = {UID_LittleEndianImplicitTransferSyntax};
    ASC_addPresentationContext(parameters, kVerificationContext, UID_VerificationSOPClass, verificationSyntax, 1);

    T_ASC_Association* association = nullptr;
    if (ASC_requestAssociation(network, parameters, &association).good())
    {
        outcome.associated = true;
        DIC_US messageId = 1;
        DIC_US echoStatus = 0xffff;
        DcmDataset* echoDetail = nullptr;
        outcome.echoed = DIMSE_echoUser(association, messageId++, DIMSE_NONBLOCKING, waitSeconds, &echoStatus,
                                        &echoDetail)
                             .good() &&
                         echoStatus == STATUS_Success;
        delete echoDetail;
        for (size_t index = 0; index < objects.size(); ++index)
        {
            SentObject& object = objects[index];
            T_DIMSE_C_StoreRQ request{};
            request.MessageID = messageId++;
            OFStandard::strlcpy(request.AffectedSOPClassUID, object.sopClass.c_str(),
                                sizeof(request.AffectedSOPClassUID));
            OFStandard::strlcpy(request.AffectedSOPInstanceUID, object.sopInstance.c_str(),
                                sizeof(request.AffectedSOPInstanceUID));
            request.DataSetType = DIMSE_DATASET_PRESENT;
            request.Priority = DIMSE_PRIORITY_MEDIUM;
            T_DIMSE_C_StoreRSP response{};
            DcmDataset* detail = nullptr;
            const OFCondition sent = DIMSE_storeUser(association, static_cast<T_ASC_PresentationContextID>(2 * index + 1),
                                                     &request, nullptr, &object.dataset, nullptr, nullptr,
                                                     DIMSE_NONBLOCKING, waitSeconds, &response, &detail);
            delete detail;
            if (sent.bad())
                break;
            outcome.statuses.push_back(response.DimseStatus);
        }
        ASC_releaseAssociation(association);
    }
    if (association != nullptr)
        ASC_destroyAssociation(&association);
    else
        ASC_destroyAssociationParameters(&parameters);
    ASC_dropNetwork(&network);
    return outcome;
}
} // namespace ZvTest
