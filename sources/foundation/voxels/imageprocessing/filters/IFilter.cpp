#include "foundation/voxels/imageprocessing/filters/IFilter.h"

#include "tqframework/tqassert.h"

void IFilter::ProcessAsync()
{
    ZVASSERT(false, "No async implemented");
}

bool IFilter::IsAsyncFinished()
{
    // The message's wording is what users and logs have always seen.
    ZVASSERT(false, "No asyc implemented");
    return false;
}

void IFilter::WaitAsync()
{
    ZVASSERT(false, "No async implemented");
}
