#pragma once

#include <memory>

namespace OpenVR
{
class Runtime;
}
namespace Ovr
{
class Runtime;
}

// The runtime layers the headset devices are built over. No runtime is bound in
// this build: each layer is the stand-in that reports its runtime missing unless
// another layer is put in its place (tests, hosts that bring their own).
namespace HeadsetRuntimes
{
std::shared_ptr<OpenVR::Runtime> OpenVRLayer();
std::shared_ptr<Ovr::Runtime> OvrLayer();
// Null returns to the stand-in.
void UseOpenVRLayer(std::shared_ptr<OpenVR::Runtime> layer);
void UseOvrLayer(std::shared_ptr<Ovr::Runtime> layer);
} // namespace HeadsetRuntimes
