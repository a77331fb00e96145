#pragma once

#include "foundation/voxels/VendorLibraries.h"

#include <memory>

namespace ZvTest
{
// Puts a library in place for the readers opened while the object lives.
template <typename Sdk, void (*Use)(std::shared_ptr<Sdk>)>
class VendorLibraryScope
{
public:
    explicit VendorLibraryScope(std::shared_ptr<Sdk> sdk) { Use(std::move(sdk)); }
    ~VendorLibraryScope() { Use(nullptr); }
    VendorLibraryScope(const VendorLibraryScope&) = delete;
    VendorLibraryScope& operator=(const VendorLibraryScope&) = delete;
};

using Nd2Scope = VendorLibraryScope<Nd2ReadSdk, VendorLibraries::UseNd2>;
using SlideBookScope = VendorLibraryScope<SlideBookSdk, VendorLibraries::UseSlideBook>;
using OlympusScope = VendorLibraryScope<OlympusSdk, VendorLibraries::UseOlympus>;
} // namespace ZvTest
