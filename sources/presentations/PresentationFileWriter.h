#pragma once

#include "presentations/PresentationFile.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes a new presentation (layout 3, plain) as "presentation/<title>.zvp" in the
// program-data location, replacing a file of that name.
class PresentationFileWriter
{
public:
    void WriteFile(const std::string& title, const std::string& author, const std::string& description,
                   uint32_t minBuildNumber, const std::vector<PresentationFile::NarrationProject>& projects,
                   const std::vector<PresentationFile::SupplementaryFile>& files,
                   const std::vector<PresentationFile::PresentationItemType>& order,
                   const std::vector<PresentationFile::Narration>& narrations, LearningModuleList learningModules);
};
