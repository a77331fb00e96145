#pragma once

#include "projectfileio/Project.h"
#include "support/RecordsOnlyProject.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZvTest
{
// A project handle on a records-only implementation in a fresh folder; assertion reports
// are answered by the scripted message boxes.
struct RecordsProject
{
    TempDir dir;
    ScriptedMessageBoxes boxes;
    std::shared_ptr<RecordsOnlyProject> impl = std::make_shared<RecordsOnlyProject>(dir / "db");
    ProjectIO::Project project{impl};
};
} // namespace ZvTest
