#pragma once

#include <cstdint>

// What mask painting needs of a proofreading log: a merge of the mask under the
// brush (a) into the selected one (b), and the deletion of a mask, each a line of
// the running session; false (and logged by the log) without one.
class IMaskProofLogger
{
public:
    virtual ~IMaskProofLogger() = default;
    virtual bool LogMerge(uint16_t a, uint16_t b) = 0;
    virtual bool LogDelete(uint16_t id) = 0;
};
