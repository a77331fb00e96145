#pragma once

#include "foundation/voxels/renderschemes/RenderSchemes.h"
#include "projectfileio/Project.h"
#include "support/TempDir.h"
#include "support/gl/GLTest.h"

#include <string>

namespace ZvTest
{
// A GL test whose render-scheme registry is empty at the start, with a resource
// folder of its own, the build's resource archive (which holds the built-in colour
// maps under "Textures/") and the user's pictures in a temporary folder.
class RenderSchemesTest : public GLTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the small scheme of the tests: renders Alpha (options A and B, A
    // forbidding B; Gain only in the variants with A), Beta, Gamma and Slice.
    void LoadTestScheme();
    // Loads the project's own scheme file from the assets.
    void LoadProjectScheme();
    void WriteResource(const std::string& path, const std::string& text);

    TempDir m_dir;
};

// A project with nothing but its metadata store.
ProjectIO::Project MakeMetadataProject(const boost::filesystem::path& folder);
} // namespace ZvTest
