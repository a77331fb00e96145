#pragma once

#include "foundation/voxels/olympushelpers/areainfo.h"

#include <vector>

// The axis coordinates of the image at wavelength index lambda, z position z and
// time frame in an area with these regions of interest and axes: which axes an
// image is addressed by depends on the kind of acquisition (point, mapping or line
// scans address fewer).
std::vector<IdaAxisCoordinate> ChooseAxisCoordinates(const std::vector<RoiInfo>& rois, const AxisTable& axes,
                                                     int lambda, int z, int frame);
