#pragma once

#include "support/TempDir.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

namespace ZvTest
{
// The typefaces the font description names, among the resources for the whole
// process, as the packed resources hold them. Only the first call adds them.
inline void AddFontResources(const char* fontFolder)
{
    static TempDir* s_fonts = [fontFolder] {
        auto* folder = new TempDir();
        boost::filesystem::create_directories(*folder / "fonts");
        for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
                                 "DejaVuSansMono-Bold.ttf"})
            boost::filesystem::create_symlink(boost::filesystem::path(fontFolder) / name, *folder / "fonts" / name);
        TQ::FileSystem::AddResourcesSearchPath(folder->Path().string());
        return folder;
    }();
    (void)s_fonts;
}
} // namespace ZvTest
