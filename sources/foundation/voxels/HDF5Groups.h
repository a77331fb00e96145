#pragma once

#include <cstdint>
#include <string>

// Group access over HDF5's C interface for the HDF5 reader. Handles are HDF5's
// hid_t; -1 stands for none, and every call accepts it.
namespace HDF5Groups
{
// Probing for absent groups is normal here, so HDF5's error printing stays off. The
// library keeps that setting per thread, so every thread that calls in silences it.
void SilenceErrors();
// Whether the parent has a link of that name (group, data set or anything else).
bool Exists(int64_t parent, const std::string& name);
// The group of that name in the parent; -1 when it is missing or not a group.
int64_t Open(int64_t parent, const std::string& name);
void Close(int64_t group);
} // namespace HDF5Groups
