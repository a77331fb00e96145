#include "foundation/voxels/OlympusAxisCoordinates.h"

namespace
{
IdaAxisCoordinate Coordinate(IdaAxisKind kind, int index)
{
    IdaAxisCoordinate c;
    c.kind = kind;
    c.index = index;
    return c;
}
} // namespace

std::vector<IdaAxisCoordinate> ChooseAxisCoordinates(const std::vector<RoiInfo>& rois, const AxisTable& axes,
                                                     int lambda, int z, int frame)
{
    const AxisInfo* lambdaAxis = FindAxis(axes, u"LAMBDA");
    const AxisInfo* zAxis = FindAxis(axes, u"ZSTACK");
    const AxisInfo* timeAxis = FindAxis(axes, u"TIMELAPSE");
    const auto nonZero = [](const AxisInfo* axis) { return axis != nullptr && axis->maxSize != 0; };
    const IdaAxisCoordinate time = Coordinate(IdaAxisTime, frame);
    const IdaAxisCoordinate depth = Coordinate(IdaAxisZ, z);

    if (HasPointRoi(rois) || HasMultiPointRoi(rois))
        return {time};
    if (HasMappingRoi(rois))
        return zAxis != nullptr ? std::vector<IdaAxisCoordinate>{depth, time} : std::vector<IdaAxisCoordinate>{time};

    std::vector<IdaAxisCoordinate> coordinates;
    if (!HasLineRoi(rois))
    {
        if (nonZero(lambdaAxis))
            coordinates.push_back(Coordinate(IdaAxisLambda, lambda));
        if (nonZero(zAxis))
            coordinates.push_back(depth);
        if (nonZero(timeAxis))
            coordinates.push_back(time);
        if (coordinates.empty())
            coordinates.push_back(time);
        return coordinates;
    }
    if (lambdaAxis != nullptr)
        return coordinates;
    if (zAxis != nullptr)
        coordinates.push_back(depth);
    if (timeAxis != nullptr)
        coordinates.push_back(time);
    return coordinates;
}
