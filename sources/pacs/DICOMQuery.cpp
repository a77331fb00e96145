#include "pacs/DICOMQuery.h"

#include "pacs/DicomServerListText.h"
#include "pacs/QueryImpl.h"

#include "configsettings/ConfigManager.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>

namespace
{
void PutText(DcmDataset& identifier, const DcmTagKey& tag, const std::string& text)
{
    identifier.putAndInsertOFStringArray(tag, OFString(text.data(), text.size()));
}
} // namespace

std::vector<DicomServerInfo> DICOMQuery::LoadServers()
{
    return ReadDicomServerList(ConfigManager::GetStringVariable(kServerListSetting));
}

void DICOMQuery::SaveServers(std::vector<DicomServerInfo> servers)
{
    ConfigManager::SetStringVariable(kServerListSetting, WriteDicomServerList(servers));
    ConfigManager::SaveConfig();
    if (ConfigManager::m_variableChangedCallback)
        ConfigManager::m_variableChangedCallback();
}

std::vector<DicomEntry> DICOMQuery::Query(DicomServerInfo server, const DicomEntry& filter)
{
    // Empty texts are return keys: they match everything and ask for the attribute.
    DcmDataset identifier;
    PutText(identifier, DCM_QueryRetrieveLevel, "STUDY");
    PutText(identifier, DCM_StudyInstanceUID, "");
    PutText(identifier, DCM_PatientName, filter.name);
    PutText(identifier, DCM_PatientID, filter.id);
    PutText(identifier, DCM_StudyDate, filter.studyDate);
    PutText(identifier, DCM_StudyID, "");
    PutText(identifier, DCM_StudyDescription, "");
    PutText(identifier, DCM_ModalitiesInStudy, filter.modality);

    std::vector<DicomEntry> studies;
    QueryImpl(server, identifier, &studies);
    return studies;
}
