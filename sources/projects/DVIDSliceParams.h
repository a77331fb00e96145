#pragma once

#include <glm/vec3.hpp>

// One slice of a DVID server's data, in the project's local coordinates (the
// server's voxel coordinates).
struct DVIDSliceParams
{
    glm::vec3 centre{0.0f};
    // The displacement of one step of DVIDGrabber::StepSlice, normally the normal.
    glm::vec3 step{0.0f};
    int width = 0;
    int height = 0;
    // Displacement per pixel along the width and along the height; the two must be
    // orthogonal.
    glm::vec3 firstAxis{0.0f};
    glm::vec3 secondAxis{0.0f};
};
