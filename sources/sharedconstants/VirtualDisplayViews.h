#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The views of the virtual display and the GUI event channel of each: the one table
// that the display and the menus that fill its views both read.
namespace VirtualDisplayViews
{
inline constexpr int kMainScreen = 0;
inline constexpr int kStrip = 1;
inline constexpr int kStripRight = 2;
inline constexpr int kStripLeft = 3;
inline constexpr int kToolMenuRight = 4;
inline constexpr int kToolMenuLeft = 5;
inline constexpr int kSpare = 6;
inline constexpr int kPrompt = 7;
inline constexpr int kToolList = 8;
inline constexpr int kWrist = 9;
// The radial menus and their section markers: 10 and 12 belong to the display's
// second controller, 11 and 13 to its first.
inline constexpr int kRadialSecond = 10;
inline constexpr int kRadialFirst = 11;
inline constexpr int kRadialMarkersSecond = 12;
inline constexpr int kRadialMarkersFirst = 13;
inline constexpr int kViewCount = 14;

// Event channel bits of views 0 to 9; the radial views receive no events.
inline constexpr uint64_t kMainScreenChannel = 1;
inline constexpr uint64_t kStripChannel = 2;
inline constexpr uint64_t kToolMenuRightChannel = 8;
inline constexpr uint64_t kToolMenuLeftChannel = 16;
inline constexpr uint64_t kWristChannel = 32;
inline constexpr uint64_t kPromptChannel = 128;
inline constexpr uint64_t kStripRightChannel = 256;
inline constexpr uint64_t kStripLeftChannel = 512;
inline constexpr uint64_t kToolListChannel = 1024;
inline constexpr uint64_t kSpareChannel = 2048;

inline constexpr std::array<uint64_t, 10> kChannels{
    kMainScreenChannel,    kStripChannel, kStripRightChannel, kStripLeftChannel, kToolMenuRightChannel,
    kToolMenuLeftChannel,  kSpareChannel, kPromptChannel,     kToolListChannel,  kWristChannel,
};

inline constexpr bool IsView(int view)
{
    return view >= 0 && view < kViewCount;
}

// The channel bit of a view; 0 for the radial views and for anything that is not a view.
inline constexpr uint64_t ChannelOf(int view)
{
    return view >= 0 && view < static_cast<int>(kChannels.size()) ? kChannels[static_cast<std::size_t>(view)] : 0;
}
} // namespace VirtualDisplayViews
