#include "tqframework/tqtextengine/FontStyleFile.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <pugixml.hpp>

namespace
{
int32_t ChildValue(const pugi::xml_node& node, const char* child)
{
    return node.child(child).attribute("value").as_int(0);
}
} // namespace

bool FontStyleFile::Parse(const std::string& xml)
{
    typefaces.clear();
    styles.clear();
    pugi::xml_document document;
    // What the parser delivered counts, also from a document that does not parse.
    document.load_buffer(xml.data(), xml.size());

    // The two lists stand at the top of the document or under its root element.
    const pugi::xml_node top = document.child("typefaces") ? pugi::xml_node(document) : document.document_element();
    const pugi::xml_node typefaceList = top.child("typefaces");
    if (!typefaceList)
    {
        LogMessage(LogError, "No root node in document!");
        ZVLOG_LOCATION();
        return false;
    }
    static const char* const kSlotElements[] = {"styleNone", "styleBold", "styleItalic", "styleBoldItalic"};
    for (const pugi::xml_node& typeface : typefaceList.children("typeface"))
    {
        TypefaceDesc desc;
        for (size_t slot = 0; slot < 4; ++slot)
        {
            const pugi::xml_node element = typeface.child(kSlotElements[slot]);
            if (element)
                desc.paths[slot] = std::string("fonts/") + element.attribute("value").as_string("");
        }
        typefaces.push_back(desc);
    }

    const pugi::xml_node styleList = top.child("styles");
    for (const pugi::xml_node& style : styleList.children("style"))
        styles.push_back({style.attribute("name").as_string(""), static_cast<int32_t>(styles.size()),
                          ChildValue(style, "height"), ChildValue(style, "stroke"), ChildValue(style, "shadow")});
    return true;
}

void LoadFontStyles(TextEngine& engine)
{
    LogMessage(LogInfo, "Reading Font File: %s", FontStyleFile::kPath);
    const TQ::FileHandle file = TQ::FileSystem::OpenFile(FontStyleFile::kPath, TQ::IFile::FILE_READ, TQ::Location::Resources);
    if (!file.Valid())
    {
        LogMessage(LogError, "Missing file: %s", FontStyleFile::kPath);
        ZVLOG_LOCATION();
        return;
    }
    FontStyleFile description;
    if (!description.Parse(file.ReadAll()))
        return;
    engine.InitFreeType(description.typefaces);
    for (const FontStyle& style : description.styles)
        engine.AddFontStyle(style.name, style.height, style.stroke, style.shadow);
}
