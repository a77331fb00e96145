#include "online/UrlResponse.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <json/json.h>

#include <exception>

namespace WebUtils
{
namespace
{
bool StartsWith(const char* text, const char* prefix)
{
    return std::string_view(text).starts_with(prefix);
}
} // namespace

UrlResponse::UrlResponse() : m_body(std::make_shared<TQ::MemoryFileAppenable>(), boost::filesystem::path())
{
}

void UrlResponse::GetData(const char*& data, size_t& size) const
{
    data = m_body.GetPointerConst();
    size = m_body.Valid() ? m_body.GetSize() : 0;
}

void UrlResponse::GetDataAsString(std::string& text) const
{
    const char* data = nullptr;
    size_t size = 0;
    GetData(data, size);
    text.assign(data && size ? data : "", data ? size : 0);
}

const char* UrlResponse::GetHeader(const std::string& name) const
{
    const auto found = m_headers.find(name);
    return found == m_headers.end() ? nullptr : found->second.c_str();
}

void UrlResponse::AddHeader(const std::string& name, const std::string& value)
{
    m_headers[name] = value;
}

Json::Value UrlResponse::GetJson() const
{
    const char* type = nullptr;
    for (const char* name : {"Content-type", "Content-Type", "content-type"})
        if ((type = GetHeader(name)))
            break;
    if (!type || !(StartsWith(type, "application/json") || StartsWith(type, "application/vnd.api+json")))
        return Json::Value();

    std::string body;
    GetDataAsString(body);
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    Json::Value value;
    std::string errors;
    // A server's body is untrusted: a parse error, or a nesting too deep for the
    // reader, gives a null value and never an exception on a worker.
    try
    {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (reader->parse(body.data(), body.data() + body.size(), &value, &errors))
            return value;
    }
    catch (const std::exception& error)
    {
        errors = error.what();
    }
    LogMessage(LogWarning, "The server's JSON answer does not parse: %s", errors.c_str());
    ZVLOG_LOCATION();
    return Json::Value();
}
} // namespace WebUtils
