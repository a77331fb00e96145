#include "platform/dvid/DVIDImageService.h"

#include "online/Service.h"
#include "online/UrlEncode.h"
#include "online/UrlRequest.h"
#include "online/UrlResponse.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace DVID
{
namespace
{
// The outcome of one request, shared with the service's callbacks, which may run
// after a waiter that gave up has gone.
struct Answer
{
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    bool withdrawn = false;
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string Encoded(const std::string& part)
{
    std::string encoded;
    WebUtils::UrlEncode(part, encoded);
    return encoded;
}

// The voxel nearest to a sample position, refused outside the server's 32-bit coordinates.
int64_t NearestVoxel(double position)
{
    const double rounded = std::floor(position + 0.5);
    if (!std::isfinite(rounded) || rounded < double(std::numeric_limits<int32_t>::min()) ||
        rounded > double(std::numeric_limits<int32_t>::max()))
        throw std::runtime_error("DVID slice: a sample lies outside the server's coordinates");
    return int64_t(rounded);
}
} // namespace

DVIDImageService::DVIDImageService(DVIDConfig config) : m_config(std::move(config)) {}

std::string DVIDImageService::ApiAddress(const std::string& server)
{
    std::string address = server;
    const size_t separator = address.find("://");
    if (separator == std::string::npos)
        address = "http://" + address;
    else
    {
        const std::string scheme = Lower(address.substr(0, separator));
        if (scheme != "http" && scheme != "https")
            throw std::runtime_error("DVID slice: the server address \"" + server + "\" is not an http or https address");
    }
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address + "/api";
}

std::string DVIDImageService::RawBoxUrl(const std::array<int64_t, 3>& size, const std::array<int64_t, 3>& offset) const
{
    const auto triple = [](const std::array<int64_t, 3>& v) {
        return std::to_string(v[0]) + "_" + std::to_string(v[1]) + "_" + std::to_string(v[2]);
    };
    return ApiAddress(m_config.server) + "/node/" + Encoded(m_config.uuid) + "/" + Encoded(m_config.dataName) +
           "/raw/0_1_2/" + triple(size) + "/" + triple(offset);
}

void DVIDImageService::GetArbitrarySlice(int width, int height, const std::array<int, 3>& centre,
                                         const std::array<double, 3>& axis1, const std::array<double, 3>& axis2,
                                         uint8_t* buffer, int zoom)
{
    if (width <= 0 || height <= 0 || !buffer)
        throw std::runtime_error("DVID slice: the slice has no pixels");
    if (zoom != 0)
        throw std::runtime_error("DVID slice: only zoom level 0 is served");
    const double dot = axis1[0] * axis2[0] + axis1[1] * axis2[1] + axis1[2] * axis2[2];
    if (!(std::fabs(dot) <= kOrthogonalTolerance))
        throw std::runtime_error("DVID slice: the two axes are not orthogonal");

    // Sample positions are affine in the pixel indices and rounding keeps their order,
    // so the four corner pixels bound the box.
    std::array<double, 3> topLeft{};
    for (int k = 0; k < 3; ++k)
        topLeft[size_t(k)] = double(centre[size_t(k)]) - double(width / 2) * axis1[size_t(k)] -
                             double(height / 2) * axis2[size_t(k)];
    const auto sample = [&](int i, int j, int k) {
        return topLeft[size_t(k)] + double(i) * axis1[size_t(k)] + double(j) * axis2[size_t(k)];
    };
    std::array<int64_t, 3> low{}, high{};
    for (int k = 0; k < 3; ++k)
    {
        low[size_t(k)] = std::numeric_limits<int64_t>::max();
        high[size_t(k)] = std::numeric_limits<int64_t>::min();
        for (int i : {0, width - 1})
            for (int j : {0, height - 1})
            {
                const int64_t v = NearestVoxel(sample(i, j, k));
                low[size_t(k)] = std::min(low[size_t(k)], v);
                high[size_t(k)] = std::max(high[size_t(k)], v);
            }
    }
    std::array<int64_t, 3> size{};
    uint64_t boxBytes = 1;
    for (size_t k = 0; k < 3; ++k)
    {
        size[k] = high[k] - low[k] + 1;
        boxBytes *= uint64_t(size[k]);
        if (boxBytes > kMaxBoxBytes)
            throw std::runtime_error("DVID slice: the box around the slice is too large to fetch");
    }

    const std::string box = FetchBox(RawBoxUrl(size, low), boxBytes);
    const uint8_t* voxels = reinterpret_cast<const uint8_t*>(box.data());
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
        {
            uint64_t index = 0;
            for (int k = 2; k >= 0; --k)
                index = index * uint64_t(size[size_t(k)]) + uint64_t(NearestVoxel(sample(i, j, k)) - low[size_t(k)]);
            buffer[size_t(j) * size_t(width) + size_t(i)] = voxels[index];
        }
}

std::string DVIDImageService::FetchBox(const std::string& url, uint64_t expectedBytes) const
{
    auto answer = std::make_shared<Answer>();
    WebUtils::UrlRequest request;
    request.SetUrl(url);
    request.SetMethod(WebUtils::UrlRequest::MethodGet);
    request.SetOnWithdrawn([answer] {
        std::lock_guard<std::mutex> lock(answer->mutex);
        answer->withdrawn = true;
        answer->changed.notify_all();
    });
    WebUtils::UrlResponsePtr response =
        WebUtils::Service::GetInstance().AddRequest(request, [answer](WebUtils::UrlResponsePtr) {
            std::lock_guard<std::mutex> lock(answer->mutex);
            answer->finished = true;
            answer->changed.notify_all();
        });

    {
        std::unique_lock<std::mutex> lock(answer->mutex);
        if (!answer->changed.wait_for(lock, std::chrono::seconds(kAnswerSeconds),
                                      [&] { return answer->finished || answer->withdrawn; }))
        {
            lock.unlock();
            WebUtils::Service::GetInstance().Cancel(request);
            throw std::runtime_error("DVID slice: no answer from the server in time");
        }
        if (answer->withdrawn)
            throw std::runtime_error("DVID slice: the request was withdrawn");
    }
    if (response->HasFailed())
        throw std::runtime_error("DVID slice: the server could not be reached");
    if (response->GetResponseCode() != 200)
        throw std::runtime_error("DVID slice: the server answered with status " +
                                 std::to_string(response->GetResponseCode()));
    const char* data = nullptr;
    size_t bytes = 0;
    response->GetData(data, bytes);
    if (uint64_t(bytes) != expectedBytes || (bytes && !data))
        throw std::runtime_error("DVID slice: the server sent " + std::to_string(bytes) + " bytes for a box of " +
                                 std::to_string(expectedBytes));
    return std::string(data, bytes);
}
} // namespace DVID
