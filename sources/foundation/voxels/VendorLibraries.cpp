#include "foundation/voxels/VendorLibraries.h"

#include "configsettings/ConfigManager.h"
#include "platform/nd2sdk/Nd2ReadSdk.h"
#include "platform/olympussdk/OlympusSdk.h"
#include "platform/slidebooksdk/SlideBookSdk.h"

#include <mutex>
#include <string>

namespace
{
// One library kind: the one put in place, else the one loaded from the setting's
// path, loaded again when the path changes.
template <typename Sdk>
class LibrarySlot
{
public:
    using Loader = std::shared_ptr<Sdk> (*)(const std::string&);
    using Missing = std::shared_ptr<Sdk> (*)(const std::string&);

    LibrarySlot(const char* setting, Loader load, Missing missing) : m_setting(setting), m_load(load), m_missing(missing)
    {
    }

    std::shared_ptr<Sdk> Get()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_override != nullptr)
            return m_override;
        const std::string path = ConfigManager::GetStringVariable(m_setting);
        if (m_loaded == nullptr || path != m_loadedPath)
        {
            m_loaded = path.empty() ? m_missing(std::string("no library is set in \"") + m_setting + "\"")
                                    : m_load(path);
            m_loadedPath = path;
        }
        return m_loaded;
    }

    void Use(std::shared_ptr<Sdk> sdk)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_override = std::move(sdk);
    }

private:
    const char* m_setting;
    Loader m_load;
    Missing m_missing;
    std::mutex m_mutex;
    std::shared_ptr<Sdk> m_override;
    std::shared_ptr<Sdk> m_loaded;
    std::string m_loadedPath;
};

LibrarySlot<Nd2ReadSdk>& Nd2Slot()
{
    static LibrarySlot<Nd2ReadSdk> slot(VendorLibraries::kNd2LibrarySetting, LoadNd2ReadSdk, MissingNd2ReadSdk);
    return slot;
}

LibrarySlot<SlideBookSdk>& SlideBookSlot()
{
    static LibrarySlot<SlideBookSdk> slot(VendorLibraries::kSlideBookLibrarySetting, LoadSlideBookSdk,
                                          MissingSlideBookSdk);
    return slot;
}

LibrarySlot<OlympusSdk>& OlympusSlot()
{
    static LibrarySlot<OlympusSdk> slot(VendorLibraries::kOlympusLibrarySetting, LoadOlympusSdk, MissingOlympusSdk);
    return slot;
}
} // namespace

namespace VendorLibraries
{
std::shared_ptr<Nd2ReadSdk> Nd2()
{
    return Nd2Slot().Get();
}

std::shared_ptr<SlideBookSdk> SlideBook()
{
    return SlideBookSlot().Get();
}

std::shared_ptr<OlympusSdk> Olympus()
{
    return OlympusSlot().Get();
}

void UseNd2(std::shared_ptr<Nd2ReadSdk> sdk)
{
    Nd2Slot().Use(std::move(sdk));
}

void UseSlideBook(std::shared_ptr<SlideBookSdk> sdk)
{
    SlideBookSlot().Use(std::move(sdk));
}

void UseOlympus(std::shared_ptr<OlympusSdk> sdk)
{
    OlympusSlot().Use(std::move(sdk));
}
} // namespace VendorLibraries
