#pragma once

namespace ZvTest
{
// A Python script that writes, into the folder given as its argument, small series
// as other programs write them: three slices of 6 columns x 4 rows, 3 apart, of
// 16-bit samples (slice k holds 100 k + the sample's index). Each Pixel Spacing below
// gives a folder "pydicom-<name>" written by pydicom and one "dcmtk-<name>" written
// by DCMTK's dump2dcm.
struct SpacedDICOMSeries
{
    const char* name;
    // Pixel Spacing as the file holds it: row spacing, then column spacing.
    const char* pixelSpacing;
    float x, y;
};

inline constexpr SpacedDICOMSeries kSpacedDICOMSeries[] = {{"half", "0.5\\0.25", 0.25f, 0.5f},
                                                           {"square", "1\\1", 1.0f, 1.0f}};

inline constexpr const char* kSpacedDICOMSeriesScript = R"(import os, subprocess, sys, numpy
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
root = sys.argv[1]
mr = '1.2.840.10008.5.1.4.1.1.4'
for name, spacing in (('half', '0.5\\0.25'), ('square', '1\\1')):
    for writer in ('pydicom', 'dcmtk'):
        os.makedirs(os.path.join(root, writer + '-' + name), exist_ok=True)
    for k in range(3):
        pixels = (numpy.arange(24, dtype=numpy.uint16) + 100 * k).reshape(4, 6)
        uid = generate_uid()
        meta = FileMetaDataset()
        meta.MediaStorageSOPClassUID = mr
        meta.MediaStorageSOPInstanceUID = uid
        meta.TransferSyntaxUID = ExplicitVRLittleEndian
        ds = Dataset()
        ds.file_meta = meta
        ds.is_little_endian = True
        ds.is_implicit_VR = False
        ds.SOPClassUID = mr
        ds.SOPInstanceUID = uid
        ds.Modality = 'MR'
        ds.SliceThickness = 3
        ds.InstanceNumber = k + 1
        ds.ImagePositionPatient = [0, 0, 3 * k]
        ds.SamplesPerPixel = 1
        ds.PhotometricInterpretation = 'MONOCHROME2'
        ds.Rows, ds.Columns = pixels.shape
        ds.PixelSpacing = spacing.split('\\')
        ds.BitsAllocated = 16
        ds.BitsStored = 16
        ds.HighBit = 15
        ds.PixelRepresentation = 0
        ds.PixelData = pixels.tobytes()
        ds.save_as(os.path.join(root, 'pydicom-' + name, 'slice%d.dcm' % k), write_like_original=False)
        dump = os.path.join(root, 'dcmtk-%s-%d.txt' % (name, k))
        with open(dump, 'w') as text:
            text.write('(0008,0016) UI [%s]\n(0008,0018) UI [%s]\n(0008,0060) CS [MR]\n' % (mr, uid))
            text.write('(0018,0050) DS [3]\n(0020,0013) IS [%d]\n(0020,0032) DS [0\\0\\%d]\n' % (k + 1, 3 * k))
            text.write('(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0010) US 4\n(0028,0011) US 6\n')
            text.write('(0028,0030) DS [%s]\n' % spacing)
            text.write('(0028,0100) US 16\n(0028,0101) US 16\n(0028,0102) US 15\n(0028,0103) US 0\n')
            text.write('(7fe0,0010) OW %s\n' % '\\'.join('%04x' % v for v in pixels.flat))
        subprocess.check_call(['dump2dcm', '+te', dump, os.path.join(root, 'dcmtk-' + name, 'slice%d.dcm' % k)])
)";
} // namespace ZvTest
