#pragma once

#include "projectfileio/metadata/CoordinateFrame.h"

namespace ZvTest
{
// Voxels of (2, 2, 4) units in a volume of 10 voxels per axis.
inline ProjectIO::CoordinateFrame UserFrame(ProjectIO::CoordinateFrame::Origin origin,
                                            ProjectIO::CoordinateFrame::Units units)
{
    ProjectIO::CoordinateFrame frame(glm::vec3(2, 2, 4), glm::vec3(10));
    frame.SetOrigin(origin);
    frame.SetUnits(units);
    return frame;
}

// Files in units from the volume's centre, and in voxels from its corner.
inline const ProjectIO::CoordinateFrame kCentred =
    UserFrame(ProjectIO::CoordinateFrame::Center, ProjectIO::CoordinateFrame::PhysicalUnits);
inline const ProjectIO::CoordinateFrame kCorner =
    UserFrame(ProjectIO::CoordinateFrame::BottomLeft, ProjectIO::CoordinateFrame::Voxels);
} // namespace ZvTest
