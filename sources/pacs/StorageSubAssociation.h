#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>

#include <string>
#include <vector>

// The rules of one retrieval's storage association. It must call the engine by its
// own AE title and, unless any address is allowed, come from one of the queried
// server's addresses (numeric text); every DIMSE wait on it is bounded.
struct SubAssociationRules
{
    std::string ownAETitle;
    std::vector<std::string> addresses;
    bool anyAddress = false;
    int dimseTimeoutSeconds = 60;
};

// The numeric addresses a host name or address text stands for; empty when it
// resolves to nothing.
std::vector<std::string> ResolveHostAddresses(const std::string& host);

// The stored file's name "<modality>.<SOP Instance UID>" ("OT" for a SOP class
// without a modality); empty when the UID is no valid UID (digits and dots, at most
// 64 characters), so that a peer's text never names a path.
std::string RetrieveFileName(const char* sopClassUid, const char* sopInstanceUid);

// The sub-operation callback of a C-MOVE: callbackData is the SubAssociationRules
// of the retrieval. Accepts a storage association when none is open, otherwise
// serves the next message on it.
void subAssociationCallback(void* callbackData, T_ASC_Network* network, T_ASC_Association** subAssociation);
OFCondition acceptSubAssoc(T_ASC_Network* network, T_ASC_Association** subAssociation,
                           const SubAssociationRules& rules);
// Clears the place when it destroys the association.
OFCondition subOpSCP(T_ASC_Association** subAssociation, const SubAssociationRules& rules);
OFCondition echoSCP(T_ASC_Association* association, T_DIMSE_Message* message,
                    T_ASC_PresentationContextID presentationContext);
OFCondition storeSCP(T_ASC_Association* association, T_DIMSE_Message* message,
                     T_ASC_PresentationContextID presentationContext, const SubAssociationRules& rules);
void storeSCPCallback(void* callbackData, T_DIMSE_StoreProgress* progress, T_DIMSE_C_StoreRQ* request,
                      char* imageFileName, DcmDataset** imageDataSet, T_DIMSE_C_StoreRSP* response,
                      DcmDataset** statusDetail);
