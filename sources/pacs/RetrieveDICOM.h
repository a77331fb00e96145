#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>

#include <string>

// One study copied from a PACS server into the output folder: a C-MOVE to the peer
// that names the own AE title as destination, whose storage association arrives on
// retrievePort. Messages go to the toolkit's "dcmtk.apps.movescu" logger. Returns
// true when the set-up failed or the final status was a warning or a failure.
// Bounded by the DIMSE time-out setting; only the queried server's addresses may
// store unless the any-address setting is on.
bool RetrieveDICOM(const std::string& peerHost, unsigned int peerPort, std::string& peerAETitle,
                   unsigned int retrievePort, const std::string& ownAETitle, const std::string& patientId,
                   const std::string& study);

// Puts one "keyword=value" or "gggg,eeee=value" key into the identifier key set,
// replacing an element with the same tag. Problems go to standard output.
void addIdentifierKey(const std::string& key);
// The identifier that every C-MOVE of this process carries.
DcmDataset& RetrieveIdentifierKeys();

OFCondition addMoveContext(T_ASC_Parameters* parameters, T_ASC_PresentationContextID id, const char* abstractSyntax);
// Sends one C-MOVE on the association and waits for its final response, serving the
// storage association on network meanwhile; failed becomes true when the final
// status is a warning or a failure.
OFCondition moveSCU(T_ASC_Association* association, T_ASC_Network* network, void* subAssociationData,
                    int dimseTimeoutSeconds, bool& failed);
void moveCallback(void* callbackData, T_DIMSE_C_MoveRQ* request, int responseCount, T_DIMSE_C_MoveRSP* response);
