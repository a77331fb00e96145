#pragma once

#include "platform/dvid/DVIDConfig.h"
#include "platform/dvid/IDVIDImageService.h"

#include <cstdint>
#include <string>

namespace DVID
{
// Slices fetched over the HTTP service: each slice asks the server for the 8-bit box
// that covers it with one raw-data request and resamples it nearest-neighbour.
class DVIDImageService : public IDVIDImageService
{
public:
    // The largest box one slice may ask for.
    static constexpr uint64_t kMaxBoxBytes = uint64_t(256) << 20;
    // How long a slice waits for its answer before it gives up.
    static constexpr int kAnswerSeconds = 120;

    explicit DVIDImageService(DVIDConfig config);

    void GetArbitrarySlice(int width, int height, const std::array<int, 3>& centre,
                           const std::array<double, 3>& axis1, const std::array<double, 3>& axis2, uint8_t* buffer,
                           int zoom) override;

    // The server's API address ("<scheme>://host[:port]/api"); throws std::runtime_error
    // for a scheme other than http or https. An address without a scheme is http.
    static std::string ApiAddress(const std::string& server);
    // The raw-data request for the box of that size at that offset.
    std::string RawBoxUrl(const std::array<int64_t, 3>& size, const std::array<int64_t, 3>& offset) const;

private:
    std::string FetchBox(const std::string& url, uint64_t expectedBytes) const;

    DVIDConfig m_config;
};
} // namespace DVID
