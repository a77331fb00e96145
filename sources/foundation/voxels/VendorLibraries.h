#pragma once

#include <memory>

class Nd2ReadSdk;
class OlympusSdk;
class SlideBookSdk;

// The vendor reading libraries behind the ND2, SlideBook and Olympus readers. Each
// is loaded from the path its setting names; with no path, or one that does not
// load, the reader gets a stand-in that reports the library missing.
namespace VendorLibraries
{
constexpr const char* kNd2LibrarySetting = "nd2ReadLibrary";
constexpr const char* kSlideBookLibrarySetting = "slideBookReadLibrary";
constexpr const char* kOlympusLibrarySetting = "olympusImageLibrary";

// The library readers use now: the one set with Use..., else the one the setting names.
std::shared_ptr<Nd2ReadSdk> Nd2();
std::shared_ptr<SlideBookSdk> SlideBook();
std::shared_ptr<OlympusSdk> Olympus();

// Puts a library in place of the setting's (tests, hosts that load it themselves);
// null returns to the setting.
void UseNd2(std::shared_ptr<Nd2ReadSdk> sdk);
void UseSlideBook(std::shared_ptr<SlideBookSdk> sdk);
void UseOlympus(std::shared_ptr<OlympusSdk> sdk);
} // namespace VendorLibraries
