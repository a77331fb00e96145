#include "foundation/voxels/HDF5Groups.h"

#include <hdf5.h>

namespace HDF5Groups
{
void SilenceErrors()
{
    thread_local bool silenced = false;
    if (!silenced)
    {
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        silenced = true;
    }
}

bool Exists(int64_t parent, const std::string& name)
{
    return parent >= 0 && H5Lexists(parent, name.c_str(), H5P_DEFAULT) > 0;
}

int64_t Open(int64_t parent, const std::string& name)
{
    if (!Exists(parent, name))
        return -1;
    const hid_t group = H5Gopen2(parent, name.c_str(), H5P_DEFAULT);
    return group >= 0 ? group : -1;
}

void Close(int64_t group)
{
    if (group >= 0)
        H5Gclose(group);
}
} // namespace HDF5Groups
