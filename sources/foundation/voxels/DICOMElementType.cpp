#include "foundation/voxels/DICOMElementType.h"

namespace
{
constexpr const char* s_typeNames[DICOM_eTypeCount] = {
    "AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO", "LT", "OB", "OW",
    "OF", "PN", "SH", "SL", "SQ", "SS", "ST", "TM", "UI", "UL", "US", "UT", "UN", "Implicit",
};
} // namespace

const char* DICOMElementTypeName(DICOM_eType type)
{
    return (type >= 0 && type < DICOM_eTypeCount) ? s_typeNames[type] : "UN";
}

DICOM_eType DICOMElementTypeFromCode(char first, char second)
{
    for (int type = 0; type < VR_Implicit; ++type)
        if (s_typeNames[type][0] == first && s_typeNames[type][1] == second)
            return static_cast<DICOM_eType>(type);
    return VR_UN;
}
