#pragma once

#include "platform/ipc/IpcEndpoint.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

namespace ZvTest
{
// The channel's socket in a folder of the test's own, so that tests running side by
// side never meet.
class ChannelFolder
{
public:
    const TempDir& Dir() const { return m_dir; }
    boost::filesystem::path Folder() const { return m_dir / "channel"; }

private:
    TempDir m_dir;
    ScopedEnvironmentVariable m_variable{TQ::Platform::kIpcFolderVariable, (m_dir / "channel").string()};
};
} // namespace ZvTest
