#pragma once

#include <cstdint>

// The largest decoded plane an image-stack reader allocates; an image file whose
// header claims more is refused before anything is allocated.
constexpr uint64_t kMaxPlaneBytes = uint64_t(1) << 32;
