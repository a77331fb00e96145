#pragma once

#include <string>

// One study. The same record is the search filter a query is given and each result
// it returns: as a filter, name, id, studyDate and modality are match values (empty
// matches everything) and studyID and studyDescription are not used; as a result,
// every field holds the attribute's values as DICOM text, several values joined by
// backslashes, and an attribute the server left out gives an empty text.
struct DicomEntry
{
    // PatientName.
    std::string name;
    // PatientID.
    std::string id;
    // StudyDate; a date or a date range as a filter.
    std::string studyDate;
    // The Study Instance UID, which a retrieval names; not the StudyID attribute.
    std::string studyID;
    std::string studyDescription;
    // ModalitiesInStudy.
    std::string modality;
};
