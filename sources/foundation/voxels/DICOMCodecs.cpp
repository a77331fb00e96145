#include "foundation/voxels/DICOMCodecs.h"

#include "tqframework/StringConversion.h"
#include "tqframework/logging/Logging.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcostrmb.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>

#include <mutex>
#include <vector>

namespace DICOMCodecs
{
namespace
{
std::mutex s_registrationMutex;
bool s_registered = false;
} // namespace

void Register()
{
    std::lock_guard<std::mutex> lock(s_registrationMutex);
    if (s_registered)
        return;
    DJDecoderRegistration::registerCodecs();
    DJLSDecoderRegistration::registerCodecs();
    DcmRLEDecoderRegistration::registerCodecs();
    s_registered = true;
}

void Cleanup()
{
    std::lock_guard<std::mutex> lock(s_registrationMutex);
    DJDecoderRegistration::cleanup();
    DJLSDecoderRegistration::cleanup();
    DcmRLEDecoderRegistration::cleanup();
    s_registered = false;
}

bool DecompressToExplicitLittleEndian(const std::string& path, std::string& file)
{
    file.clear();
    DcmFileFormat format;
    const OFCondition loaded =
        format.loadFile(OFFilename(StringToPath(path).c_str()), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect);
    if (loaded.bad())
    {
        LogMessage(LogError, "%s cannot be loaded for decoding: %s", path.c_str(), loaded.text());
        ZVLOG_LOCATION();
        return false;
    }
    DcmDataset* dataset = format.getDataset();
    const OFCondition decoded =
        dataset ? dataset->chooseRepresentation(EXS_LittleEndianExplicit, nullptr) : OFCondition(EC_IllegalCall);
    if (decoded.bad() || !dataset->canWriteXfer(EXS_LittleEndianExplicit))
    {
        LogMessage(LogError, "The pixel data of %s cannot be decoded: %s", path.c_str(),
                   decoded.bad() ? decoded.text() : "no decoder for its transfer syntax");
        ZVLOG_LOCATION();
        return false;
    }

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
        LogMessage(LogError, "%s cannot be written decoded: %s", path.c_str(), status.text());
        ZVLOG_LOCATION();
        file.clear();
        return false;
    }
    return true;
}
} // namespace DICOMCodecs
