#include "vrselector/HeadsetRuntimes.h"

#include "platform/openvr/OpenVRRuntime.h"
#include "platform/ovr/OvrRuntime.h"

#include <mutex>

namespace
{
std::mutex s_mutex;
std::shared_ptr<OpenVR::Runtime> s_openVR;
std::shared_ptr<Ovr::Runtime> s_ovr;
} // namespace

namespace HeadsetRuntimes
{
std::shared_ptr<OpenVR::Runtime> OpenVRLayer()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_openVR)
        s_openVR = OpenVR::MissingRuntime("no OpenVR runtime is built into this program");
    return s_openVR;
}

std::shared_ptr<Ovr::Runtime> OvrLayer()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_ovr)
        s_ovr = Ovr::MissingRuntime("no Oculus runtime is built into this program");
    return s_ovr;
}

void UseOpenVRLayer(std::shared_ptr<OpenVR::Runtime> layer)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_openVR = std::move(layer);
}

void UseOvrLayer(std::shared_ptr<Ovr::Runtime> layer)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_ovr = std::move(layer);
}
} // namespace HeadsetRuntimes
