#include "CtObjects.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <vector>

namespace ZvTest
{
DcmDataset CtDataset(const std::string& uid, size_t pixelCount, int slice)
{
    DcmDataset dataset;
    dataset.putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    if (!uid.empty())
        dataset.putAndInsertString(DCM_SOPInstanceUID, uid.c_str());
    dataset.putAndInsertString(DCM_PatientID, "P1");
    dataset.putAndInsertString(DCM_PatientName, "Test^Patient");
    dataset.putAndInsertString(DCM_StudyInstanceUID, "1.2.840.1");
    dataset.putAndInsertString(DCM_SeriesInstanceUID, "1.2.840.1.1");
    dataset.putAndInsertString(DCM_Modality, "CT");
    dataset.putAndInsertString(DCM_InstanceNumber, std::to_string(slice + 1).c_str());
    dataset.putAndInsertString(DCM_ImagePositionPatient, ("0\\0\\" + std::to_string(slice)).c_str());
    dataset.putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    dataset.putAndInsertString(DCM_PixelSpacing, "0.5\\0.5");
    dataset.putAndInsertString(DCM_SliceThickness, "1");
    dataset.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    dataset.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    dataset.putAndInsertUint16(DCM_Rows, 16);
    dataset.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(pixelCount / 16));
    dataset.putAndInsertUint16(DCM_BitsAllocated, 16);
    dataset.putAndInsertUint16(DCM_BitsStored, 12);
    dataset.putAndInsertUint16(DCM_HighBit, 11);
    dataset.putAndInsertUint16(DCM_PixelRepresentation, 0);
    std::vector<Uint16> pixels(pixelCount);
    for (size_t index = 0; index < pixels.size(); ++index)
        pixels[index] = static_cast<Uint16>((index + static_cast<size_t>(slice)) % 4096);
    dataset.putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    return dataset;
}
} // namespace ZvTest
