#include "utilities/BuildNumber.h"

extern "C" __attribute__((visibility("default"))) int GetBuildNumber()
{
    return -1;
}
