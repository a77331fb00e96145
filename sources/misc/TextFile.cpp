#include "misc/TextFile.h"

#include "tqframework/logging/Logging.h"

#include <iterator>

bool OpenTextFile(const boost::filesystem::path& path, const char* what, boost::filesystem::ifstream& file)
{
    file.open(path, std::ios::binary);
    if (file)
        return true;
    LogMessage(LogError, "The %s could not be read from %s.", what, path.string().c_str());
    ZVLOG_LOCATION();
    return false;
}

std::optional<std::string> ReadTextFile(const boost::filesystem::path& path, const char* what)
{
    boost::filesystem::ifstream file;
    if (!OpenTextFile(path, what, file))
        return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool WriteTextFile(const boost::filesystem::path& path, const std::string& text, const char* what)
{
    boost::filesystem::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file)
    {
        LogMessage(LogError, "The %s could not be written to %s.", what, path.string().c_str());
        ZVLOG_LOCATION();
        return false;
    }
    return true;
}
