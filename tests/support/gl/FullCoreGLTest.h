#pragma once

#include "support/TempDir.h"
#include "support/gl/GLTest.h"
#include "support/gl/VolumeDrawingSetup.h"
#include "voicecommands/IdleVoiceController.h"
#include "voicecommands/VoiceCommandManager.h"

#include <memory>

namespace ZvTest
{
// A fixture for tests that build a full Core: the source tree's assets and the
// generated shader variants as resources, and the user folders in a fresh
// temporary folder. Tests using it define ZV_ASSETS_DIR and ZV_GENERATED_ASSETS_DIR.
//
// The Core gets the recogniser that an engine ends with on a machine where no
// microphone can record, as here, without loading the speech models first: that
// load is a fifth of building a Core under the sanitizers. A test that scripts a
// recogniser installs its own after this SetUp.
class FullCoreGLTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        m_setup.SetUp(ZV_ASSETS_DIR, ZV_GENERATED_ASSETS_DIR, m_dir.Path(), {"XDG_DATA_HOME", "XDG_STATE_HOME", "TMPDIR"});
        m_installedRecogniser = !VoiceCmd::VoiceCommandManager::HasDefaultControllerFactory();
        if (m_installedRecogniser)
            VoiceCmd::VoiceCommandManager::SetDefaultControllerFactory(
                [] { return std::make_unique<VoiceCmd::IdleVoiceController>(); });
    }

    void TearDown() override
    {
        if (m_installedRecogniser)
            VoiceCmd::VoiceCommandManager::SetDefaultControllerFactory({});
        m_setup.Restore();
        GLTest::TearDown();
    }

    TempDir m_dir;
    VolumeDrawingSetup m_setup;

private:
    bool m_installedRecogniser = false;
};
} // namespace ZvTest
