#pragma once

#include "support/ResourceLists.h"
#include "support/TempDir.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <boost/filesystem/operations.hpp>

namespace ZvTest
{
// The typefaces the font description names, among the resources, as the packed
// resources hold them. The folder is made once per process; each call adds it to
// the search list unless it is there.
inline void AddFontResources(const char* fontFolder)
{
    static TempDir* s_fonts = [fontFolder] {
        auto* folder = new TempDir();
        boost::filesystem::create_directories(*folder / "fonts");
        for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
                                 "DejaVuSansMono-Bold.ttf"})
            boost::filesystem::create_symlink(boost::filesystem::path(fontFolder) / name, *folder / "fonts" / name);
        return folder;
    }();
    EnsureResourcesSearchPath(s_fonts->Path().string());
}
} // namespace ZvTest
