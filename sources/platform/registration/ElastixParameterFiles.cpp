#include "platform/registration/ElastixParameterFiles.h"

#include <sstream>

namespace
{
// What every stage shares: a four-level smoothing pyramid, mutual information
// sampled at random coordinates, an adaptive stochastic gradient descent with its
// parameters estimated automatically, and a cubic B-spline for the final resampling.
const char* const kCommon = R"((FixedInternalImagePixelType "float")
(MovingInternalImagePixelType "float")
(FixedImagePyramid "FixedSmoothingImagePyramid")
(MovingImagePyramid "MovingSmoothingImagePyramid")
(Interpolator "LinearInterpolator")
(Optimizer "AdaptiveStochasticGradientDescent")
(Resampler "DefaultResampler")
(ResampleInterpolator "FinalBSplineInterpolator")
(FinalBSplineInterpolationOrder 3)
(NumberOfResolutions 4)
(WriteIterationInfo "false")
(ImageSampler "RandomCoordinate")
(NumberOfSpatialSamples 2048)
(CheckNumberOfSamples "true")
(MaximumNumberOfSamplingAttempts 8)
(NewSamplesEveryIteration "true")
(NumberOfSamplesForExactGradient 4096)
(DefaultPixelValue 0.0)
(AutomaticParameterEstimation "true")
(MaximumNumberOfIterations 256)
)";
} // namespace

namespace ElastixParameterFiles
{
std::string Text(Stage stage, uint32_t dimension)
{
    std::ostringstream text;
    text << "(FixedImageDimension " << dimension << ")\n(MovingImageDimension " << dimension << ")\n" << kCommon;
    switch (stage)
    {
    case Stage::Translation:
        text << "(Registration \"MultiResolutionRegistration\")\n"
                "(Transform \"TranslationTransform\")\n"
                "(Metric \"AdvancedMattesMutualInformation\")\n";
        break;
    case Stage::Affine:
        text << "(Registration \"MultiResolutionRegistration\")\n"
                "(Transform \"AffineTransform\")\n"
                "(Metric \"AdvancedMattesMutualInformation\")\n";
        break;
    case Stage::BSpline:
        // The grid coarsens by 1.41 per level above the finest, whose spacing is
        // ten physical units; the bending-energy penalty keeps the warp smooth.
        text << "(Registration \"MultiMetricMultiResolutionRegistration\")\n"
                "(Transform \"BSplineTransform\")\n"
                "(Metric \"AdvancedMattesMutualInformation\" \"TransformBendingEnergyPenalty\")\n"
                "(Metric0Weight 1.0)\n"
                "(Metric1Weight 1.0)\n"
                "(GridSpacingSchedule 2.803221 1.9881 1.41 1.0)\n"
                "(FinalGridSpacingInPhysicalUnits 10.0)\n";
        break;
    }
    const bool last = stage == Stage::BSpline;
    text << "(WriteResultImage \"" << (last ? "true" : "false") << "\")\n"
         << "(ResultImageFormat \"mha\")\n"
         << "(ResultImagePixelType \"float\")\n";
    return text.str();
}
} // namespace ElastixParameterFiles
