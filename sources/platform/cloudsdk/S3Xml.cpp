#include "platform/cloudsdk/S3Xml.h"

#include <pugixml.hpp>

#include <cctype>
#include <charconv>
#include <cstring>
#include <sstream>

namespace CloudSdk
{
namespace
{
CloudError Malformed(const std::string& what)
{
    return CloudError{kMalformedAnswer, "Malformed answer from the object store: " + what, 0};
}

bool ParseSize(const char* text, uint64_t& value)
{
    const size_t length = std::strlen(text);
    if (length == 0)
        return false;
    const auto [end, error] = std::from_chars(text, text + length, value);
    return error == std::errc() && end == text + length;
}

bool LoadXml(const std::string& xml, pugi::xml_document& document)
{
    return document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
}
} // namespace

CloudError ParseErrorAnswer(const std::string& xml)
{
    pugi::xml_document document;
    if (!LoadXml(xml, document))
        return CloudError{kMalformedAnswer, "", 0};
    const pugi::xml_node error = document.child("Error");
    const pugi::xml_node code = error.child("Code");
    if (!error || !code)
        return CloudError{kMalformedAnswer, "", 0};
    return CloudError{code.text().get(), error.child("Message").text().get(), 0};
}

Outcome<ListObjectsResult> ParseListObjects(const std::string& xml)
{
    pugi::xml_document document;
    if (!LoadXml(xml, document))
        return Malformed("the listing is not XML");
    const pugi::xml_node root = document.child("ListBucketResult");
    if (!root)
        return Malformed("no ListBucketResult");
    ListObjectsResult result;
    const pugi::xml_node truncated = root.child("IsTruncated");
    if (truncated)
    {
        const std::string text = truncated.text().get();
        if (text != "true" && text != "false")
            return Malformed("IsTruncated is \"" + text + "\"");
        result.isTruncated = text == "true";
    }
    result.nextContinuationToken = root.child("NextContinuationToken").text().get();
    for (pugi::xml_node item = root.child("Contents"); item; item = item.next_sibling("Contents"))
    {
        const pugi::xml_node key = item.child("Key");
        const pugi::xml_node size = item.child("Size");
        S3Object object;
        object.key = key.text().get();
        if (!key || !size || !ParseSize(size.text().get(), object.size))
            return Malformed("an entry without a key or a size");
        result.contents.push_back(std::move(object));
    }
    if (result.isTruncated && result.nextContinuationToken.empty())
        return Malformed("a truncated listing without a continuation token");
    return result;
}

Outcome<std::string> ParseInitiateMultipartUpload(const std::string& xml)
{
    pugi::xml_document document;
    if (!LoadXml(xml, document))
        return Malformed("the multipart answer is not XML");
    const std::string id = document.child("InitiateMultipartUploadResult").child("UploadId").text().get();
    if (id.empty())
        return Malformed("no upload id");
    return id;
}

Outcome<NoResult> ParseCompleteMultipartUpload(const std::string& xml)
{
    pugi::xml_document document;
    if (!LoadXml(xml, document))
        return Malformed("the completion answer is not XML");
    if (document.child("Error"))
        return ParseErrorAnswer(xml);
    if (!document.child("CompleteMultipartUploadResult"))
        return Malformed("no CompleteMultipartUploadResult");
    return NoResult{};
}

std::string CompleteMultipartUploadBody(const std::vector<CompletedPart>& parts)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("CompleteMultipartUpload");
    root.append_attribute("xmlns") = "http://s3.amazonaws.com/doc/2006-03-01/";
    for (const CompletedPart& part : parts)
    {
        pugi::xml_node node = root.append_child("Part");
        node.append_child("PartNumber").text().set(part.partNumber);
        node.append_child("ETag").text().set(part.eTag.c_str());
    }
    std::ostringstream out;
    document.save(out, "", pugi::format_raw);
    return out.str();
}
} // namespace CloudSdk
