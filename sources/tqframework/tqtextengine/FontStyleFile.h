#pragma once

#include "tqframework/tqtextengine/FontStyle.h"

#include <string>
#include <vector>

class TextEngine;

// The font description "fonts/fonts.xml": the typefaces (searched in order for
// each character) and the named text styles.
struct FontStyleFile
{
    static constexpr const char* kPath = "fonts/fonts.xml";

    // False (with the log line) when the document has no "typefaces" element.
    bool Parse(const std::string& xml);

    std::vector<TypefaceDesc> typefaces;
    std::vector<FontStyle> styles;
};

// Reads the font description from the application resources into the engine: its
// typefaces, then each style in document order. A missing file or a document
// without typefaces is logged and leaves the engine untouched. The application's
// Core calls this when it is built and when a project opens.
void LoadFontStyles(TextEngine& engine);
