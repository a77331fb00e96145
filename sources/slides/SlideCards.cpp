#include "slides/SlideCards.h"

#include "datalibraries/CardManager.h"
#include "datalibraries/CardRecord.h"
#include "misc/Base64.h"
#include "slides/SlidePicture.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <exception>

namespace SlideCards
{
bool ReadLibraryCard(const std::string& libraryPath, CardRecord& card)
{
    const boost::filesystem::path absolute = TQ::FileSystem::GetAbsolutePath(libraryPath, TQ::Location::ProgramData);
    try
    {
        card = CardManager::GetSupplementalCard(absolute.string());
        return true;
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "The card file %s is damaged: %s", libraryPath.c_str(), error.what());
        return false;
    }
}

bool ReadCarriedCard(const TQ::FileHandle& file, CardRecord& card)
{
    if (!file.Valid())
    {
        LogMessage(LogWarning, "The presentation carries an empty card");
        return false;
    }
    try
    {
        file.Seek(0);
        TQSerialisation::ReadCardRecord(file, card);
        return true;
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "A card carried by the presentation is damaged: %s", error.what());
        return false;
    }
}

boost::filesystem::path WritePicture(const std::string& base64Picture, const std::string& fileName)
{
    const std::string bytes = Base64Decode(base64Picture);
    if (bytes.empty())
    {
        LogMessage(LogWarning, "The card holds no picture");
        return {};
    }
    return SlidePicture::WriteProgramDataFile(fileName, bytes);
}
} // namespace SlideCards
