#pragma once

// Value representations of DICOM data elements. UN also stands for any
// two-letter code outside the table; Implicit marks an element of an
// implicit-VR data set, whose VR is not written in the file.
enum DICOM_eType : int
{
    VR_AE = 0, VR_AS, VR_AT, VR_CS, VR_DA, VR_DS, VR_DT, VR_FL, VR_FD, VR_IS, VR_LO, VR_LT, VR_OB, VR_OW,
    VR_OF, VR_PN, VR_SH, VR_SL, VR_SQ, VR_SS, VR_ST, VR_TM, VR_UI, VR_UL, VR_US, VR_UT, VR_UN,
    VR_Implicit,
    DICOM_eTypeCount
};

// The two-letter code of each representation ("Implicit" for the last).
const char* DICOMElementTypeName(DICOM_eType type);
// The representation for a two-letter code; UN for any code outside the table.
DICOM_eType DICOMElementTypeFromCode(char first, char second);
