#pragma once

#include "foundation/swcmanager/swcgraph/SWCP.h"

#include <cstdint>
#include <memory>
#include <vector>

// One section of a hoc skeleton: an unbranched run of 3-D points of one type,
// connected by its first point to the end of its parent section. Sections are
// always held through shared pointers, so that children can name their parent.
struct HocSection
{
    // The N of the "sections[N] {" line that opened it; 0 when the line carries no
    // number and for sections cut from a skeleton.
    int32_t index = 0;
    int32_t type = 0;
    std::vector<SWCP::Vertex> points;
    std::shared_ptr<HocSection> parent;
};

using HocSectionPtr = std::shared_ptr<HocSection>;
