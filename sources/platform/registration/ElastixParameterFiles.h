#pragma once

#include <cstdint>
#include <string>

// The three stages the registration runs, one parameter file each: translation,
// then affine, then B-spline, each starting from the one before.
namespace ElastixParameterFiles
{
enum class Stage
{
    Translation,
    Affine,
    BSpline,
};

// The parameter file of the stage for images of the dimension (2 or 3). Only the
// last stage writes its result image: "result.2.mha", float samples.
std::string Text(Stage stage, uint32_t dimension);
} // namespace ElastixParameterFiles
