#include "foundation/voxels/DICOMJPEGDecompression.h"

#include "tqframework/StringConversion.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcostrmb.h>
#include <dcmtk/dcmjpeg/djdecode.h>

#include <mutex>
#include <vector>

namespace DICOMJPEGDecompression
{
namespace
{
std::mutex s_registrationMutex;
bool s_registered = false;
} // namespace

void RegisterCodecs()
{
    std::lock_guard<std::mutex> lock(s_registrationMutex);
    if (s_registered)
        return;
    DJDecoderRegistration::registerCodecs();
    s_registered = true;
}

void CleanupCodecs()
{
    std::lock_guard<std::mutex> lock(s_registrationMutex);
    DJDecoderRegistration::cleanup();
    s_registered = false;
}

bool DecompressToExplicitLittleEndian(const std::string& path, std::string& file)
{
    file.clear();
    DcmFileFormat format;
    if (format.loadFile(OFFilename(StringToPath(path).c_str()), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect)
            .bad())
        return false;
    DcmDataset* dataset = format.getDataset();
    if (!dataset || dataset->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad() ||
        !dataset->canWriteXfer(EXS_LittleEndianExplicit))
        return false;

    // The file is written in chunks: the buffer stream asks to be emptied each
    // time it is full.
    std::vector<char> chunk(1 << 20);
    DcmOutputBufferStream stream(chunk.data(), static_cast<offile_off_t>(chunk.size()));
    format.transferInit();
    OFCondition status = EC_StreamNotifyClient;
    while (status == EC_StreamNotifyClient)
    {
        status = format.write(stream, EXS_LittleEndianExplicit, EET_ExplicitLength, nullptr, EGL_recalcGL,
                              EPD_withoutPadding);
        if (status == EC_Normal)
            stream.flush();
        void* written = nullptr;
        offile_off_t length = 0;
        stream.flushBuffer(written, length);
        if (length > 0)
            file.append(static_cast<const char*>(written), static_cast<size_t>(length));
    }
    format.transferEnd();
    if (status.bad())
    {
        file.clear();
        return false;
    }
    return true;
}
} // namespace DICOMJPEGDecompression
