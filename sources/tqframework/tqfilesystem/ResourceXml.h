#pragma once

namespace pugi
{
class xml_document;
}

namespace TQ
{
enum class ResourceXmlResult
{
    Read,
    Missing,
    Broken,
};

// Reads an XML document of the resources with the XML library's default options.
// A file that cannot be opened logs "Missing file: <name>", one that does not
// parse "Could not parse <name>: <reason>", each as an error followed by the
// given source position. The document holds only what was read.
ResourceXmlResult LoadResourceXml(const char* name, pugi::xml_document& document, const char* sourceFile,
                                  int sourceLine);
} // namespace TQ

// Reports problems at the caller's position.
#define ZV_LOAD_RESOURCE_XML(name, document) TQ::LoadResourceXml(name, document, __FILE__, __LINE__)
