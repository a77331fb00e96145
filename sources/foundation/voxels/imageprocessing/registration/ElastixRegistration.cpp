#include "foundation/voxels/imageprocessing/registration/ElastixRegistration.h"

#include "configsettings/ConfigManager.h"
#include "foundation/voxels/imageprocessing/registration/RegisteredFileWriter.h"
#include "foundation/voxels/imageprocessing/registration/Rescale16Bit.h"
#include "platform/registration/RegistrationBackend.h"
#include "platform/registration/RegistrationImage.h"
#include "platform/registration/RegistrationImageFiles.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

// The series, and the state of the runs over them. Runs and the host share it
// under the mutex; the series themselves change only while no run is going on.
struct ElastixRegistration::Impl
{
    struct Series
    {
        // The first of its files, to name it in the log.
        std::string name;
        RegistrationImage image;
    };

    std::vector<Series> series;
    std::shared_ptr<RegistrationBackend> backend;

    mutable std::mutex mutex;
    std::condition_variable runEnded;
    float progress = 0.0f;
    bool failed = false;
    // Runs queued or running.
    int runs = 0;

    void AddProgress(float step)
    {
        std::lock_guard<std::mutex> lock(mutex);
        progress = std::min(1.0f, progress + step);
    }

    // Every run ends here, once, whether it finished, failed or never ran: the host
    // polls for the progress to reach 1.
    void EndRun(bool succeeded)
    {
        std::lock_guard<std::mutex> lock(mutex);
        failed = failed || !succeeded;
        progress = 1.0f;
        --runs;
        runEnded.notify_all();
    }
};

namespace
{
using Impl = ElastixRegistration::Impl;

// The run's claim on its end: a task that the pool drops before it ran still
// ends the run, as failed.
struct RunTicket
{
    std::shared_ptr<Impl> impl;
    bool ended = false;

    ~RunTicket()
    {
        if (ended)
            return;
        LogMessage(LogError, "The registration was dropped before it ran.");
        ZVLOG_LOCATION();
        impl->EndRun(false);
    }
};

bool WriteSeries(const std::string& target, const RegistrationImage& image)
{
    std::string error;
    if (WriteRegisteredFile(target, image.geometry, RescaledTo16Bit(image.samples), error))
        return true;
    LogMessage(LogError, "The registered file %s could not be written: %s", target.c_str(), error.c_str());
    ZVLOG_LOCATION();
    return false;
}

// The work of one run, on a pool thread. Nothing is written unless every series
// can be registered onto the fixed one; the first failure stops the run.
bool Register(Impl& impl, const std::vector<std::string>& targets, RegistrationBackend* backend)
{
    const auto& series = impl.series;
    const size_t count = series.size();
    if (count < 2)
        return true;

    const Impl::Series& fixed = series.front();
    for (size_t i = 1; i < count; ++i)
    {
        if (series[i].image.geometry.dimension == fixed.image.geometry.dimension)
            continue;
        LogMessage(LogError, "The series %s is %u-D and cannot be registered onto the %u-D series %s.",
                   series[i].name.c_str(), series[i].image.geometry.dimension, fixed.image.geometry.dimension,
                   fixed.name.c_str());
        ZVLOG_LOCATION();
        return false;
    }

    // The fixed image is written as read: it is rescaled into a copy, so a second
    // run writes the same file. (A signed 16-bit image shifted by 32768 first would
    // come out the same, as a shift before a rescale changes nothing.)
    if (!WriteSeries(targets.front(), fixed.image))
        return false;
    impl.AddProgress(0.1f);

    const float step = 0.9f / static_cast<float>(count - 1);
    for (size_t i = 1; i < count; ++i)
    {
        RegistrationImage registered;
        std::string error;
        if (!backend->Register(fixed.image, series[i].image, registered, error))
        {
            LogMessage(LogError, "The series %s could not be registered onto %s: %s", series[i].name.c_str(),
                       fixed.name.c_str(), error.c_str());
            ZVLOG_LOCATION();
            return false;
        }
        if (!WriteSeries(targets[i], registered))
            return false;
        impl.AddProgress(step);
    }
    return true;
}
} // namespace

ElastixRegistration::ElastixRegistration() : m_impl(std::make_shared<Impl>()) {}

ElastixRegistration::~ElastixRegistration()
{
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    m_impl->runEnded.wait(lock, [this] { return m_impl->runs == 0; });
}

bool ElastixRegistration::AddImageSeries(const std::vector<std::string>& files)
{
    auto refused = [this]() -> const char* {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        if (m_impl->series.size() >= kMaxImages)
            return "Cannot register more than four images.";
        if (m_impl->runs > 0)
            return "Cannot add an image series while the registration runs.";
        return nullptr;
    };
    if (const char* why = refused())
    {
        LogMessage(LogError, "%s", why);
        ZVLOG_LOCATION();
        return false;
    }

    Impl::Series series;
    series.name = files.empty() ? std::string() : files.front();
    std::string error;
    if (!RegistrationImageFiles::ReadImageSeries(files, series.image, error))
    {
        const std::string named = series.name.empty() ? std::string() : " " + series.name;
        LogMessage(LogError, "The image series%s cannot be read: %s", named.c_str(), error.c_str());
        ZVLOG_LOCATION();
        return false;
    }

    // Asked again: another thread may have added or started meanwhile.
    const char* why = refused();
    if (why == nullptr)
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->series.push_back(std::move(series));
        return true;
    }
    LogMessage(LogError, "%s", why);
    ZVLOG_LOCATION();
    return false;
}

float ElastixRegistration::GetProgress() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->progress;
}

bool ElastixRegistration::HasFailed() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->failed;
}

bool ElastixRegistration::WriteRegisteredFiles(const std::vector<std::string>& targets)
{
    std::shared_ptr<RegistrationBackend> backend;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        if (targets.size() != m_impl->series.size())
        {
            LogMessage(LogError,
                       "Number of target paths given for registration must match number of images for registration.");
            ZVLOG_LOCATION();
            return false;
        }
        backend = m_impl->backend;
        m_impl->progress = 0.0f;
        m_impl->failed = false;
        ++m_impl->runs;
    }
    // The program is looked up when the run starts, so a changed setting holds for the next run.
    if (backend == nullptr && targets.size() >= 2)
        backend = MakeElastixProgramBackend(ConfigManager::GetStringVariable(kProgramSetting));

    auto ticket = std::make_shared<RunTicket>();
    ticket->impl = m_impl;
    TaskManager::GetInstance().PushBack(new Task([ticket, targets, backend](Task::OnComplete&) {
        bool succeeded = false;
        try
        {
            succeeded = Register(*ticket->impl, targets, backend.get());
        }
        catch (const std::exception& e)
        {
            LogMessage(LogError, "The registration stopped: %s", e.what());
            ZVLOG_LOCATION();
        }
        ticket->ended = true;
        ticket->impl->EndRun(succeeded);
    }));
    return true;
}

void ElastixRegistration::SetBackend(std::shared_ptr<RegistrationBackend> backend)
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->backend = std::move(backend);
}
