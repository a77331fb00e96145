#include "tqframework/tqfilesystem/ResourceXml.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <pugixml.hpp>

namespace TQ
{
ResourceXmlResult LoadResourceXml(const char* name, pugi::xml_document& document, const char* sourceFile,
                                  int sourceLine)
{
    document.reset();
    const FileHandle file = FileSystem::OpenFileByName(name, IFile::FILE_READ, Location::Resources);
    if (!file.Valid())
    {
        LogMessage(LogError, "Missing file: %s", name);
        LogSourceLocation(sourceFile, sourceLine);
        return ResourceXmlResult::Missing;
    }
    const std::string text = file.ReadAll();
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    if (!parsed)
    {
        LogMessage(LogError, "Could not parse %s: %s", name, parsed.description());
        LogSourceLocation(sourceFile, sourceLine);
        return ResourceXmlResult::Broken;
    }
    return ResourceXmlResult::Read;
}
} // namespace TQ
