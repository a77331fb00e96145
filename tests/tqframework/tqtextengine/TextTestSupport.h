#pragma once

#include "tqframework/tqtextengine/TextEngine.h"

#include <string>

namespace ZvTest
{
inline std::string FontPath(const std::string& file)
{
    return std::string(ZV_FONT_DIR) + "/" + file;
}

// The regular and bold DejaVu Sans faces straight from the system's font folder.
inline TypefaceDesc SansTypeface()
{
    TypefaceDesc sans;
    sans.paths[0] = FontPath("DejaVuSans.ttf");
    sans.paths[1] = FontPath("DejaVuSans-Bold.ttf");
    return sans;
}

// An engine with DejaVu Sans at 72 DPI and the styles "Regular" (20 pt), "Outlined"
// (20 pt, stroke 2) and "Shadowed" (20 pt, shadow 4).
inline void InitSansEngine(TextEngine& engine)
{
    engine.InitFreeType({SansTypeface()});
    engine.SetDPI(72, 72);
    engine.AddFontStyle("Regular", 20, 0, 0);
    engine.AddFontStyle("Outlined", 20, 2, 0);
    engine.AddFontStyle("Shadowed", 20, 0, 4);
}
} // namespace ZvTest
