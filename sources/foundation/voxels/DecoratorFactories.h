#pragma once

#include "foundation/voxels/DataProvider.h"

// Stack a decorator over the readers that the given handles hold (not over the
// handles themselves). A handle without a reader gives a handle without a reader.
DataProvider Combine2(DataProvider a, DataProvider b);
DataProvider Combine3(DataProvider a, DataProvider b, DataProvider c);
DataProvider Combine4(DataProvider a, DataProvider b, DataProvider c, DataProvider d);
DataProvider ExtractChannel(DataProvider provider, int channel);
DataProvider ConvertTo8Bit(DataProvider provider);
DataProvider ConvertTo16Bit(DataProvider provider);
DataProvider ConvertToFloat(DataProvider provider);
DataProvider Invert(DataProvider provider);
DataProvider ApplyTransform(DataProvider provider, float scale, float offset);
