#pragma once

#include "foundation/voxels/maskproofing/IMaskProofLogger.h"

#include <string>
#include <vector>

namespace ZvTest
{
// Stands in for the mask proofreading log of a running session: notes each line.
class RecordingProofLogger final : public IMaskProofLogger
{
public:
    bool LogMerge(uint16_t a, uint16_t b) override
    {
        lines.push_back("MERGE," + std::to_string(a) + "," + std::to_string(b));
        return true;
    }
    bool LogDelete(uint16_t id) override
    {
        lines.push_back("DELETE," + std::to_string(id));
        return true;
    }
    std::vector<std::string> lines;
};
} // namespace ZvTest
