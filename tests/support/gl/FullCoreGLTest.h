#pragma once

#include "support/TempDir.h"
#include "support/gl/GLTest.h"
#include "support/gl/VolumeDrawingSetup.h"

namespace ZvTest
{
// A fixture for tests that build a full Core: the source tree's assets and the
// generated shader variants as resources, and the user folders in a fresh
// temporary folder. Tests using it define ZV_ASSETS_DIR and ZV_GENERATED_ASSETS_DIR.
class FullCoreGLTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        m_setup.SetUp(ZV_ASSETS_DIR, ZV_GENERATED_ASSETS_DIR, m_dir.Path(), {"XDG_DATA_HOME", "XDG_STATE_HOME", "TMPDIR"});
    }

    void TearDown() override
    {
        m_setup.Restore();
        GLTest::TearDown();
    }

    TempDir m_dir;
    VolumeDrawingSetup m_setup;
};
} // namespace ZvTest
