#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class RegistrationBackend;

// Aligns up to four image series before they are converted into one project: the
// first series is the fixed reference, every further one is registered onto it by
// intensity (translation, then affine, then B-spline), and all of them are written
// as 16-bit unsigned image files spanning 0 to 65535, ready to be combined as
// channels.
//
// Usage: AddImageSeries for each series (read at once, on the caller's thread),
// then WriteRegisteredFiles with one target path per series, and poll GetProgress
// until it reads 1; HasFailed then tells whether every file was written. The series
// stay, so a second WriteRegisteredFiles repeats the work.
class ElastixRegistration
{
public:
    static constexpr size_t kMaxImages = 4;
    // The setting that names the elastix program (a path, or a name found on PATH).
    static constexpr const char* kProgramSetting = "elastixProgram";

    ElastixRegistration();
    // Waits for a run that has not ended.
    ~ElastixRegistration();

    ElastixRegistration(const ElastixRegistration&) = delete;
    ElastixRegistration& operator=(const ElastixRegistration&) = delete;

    // Reads one series (its file names, a single 2-D or 3-D file or 2-D files in
    // stacking order) and appends it. False, with a log line, when four are held
    // already, a run is going on or the series cannot be read.
    bool AddImageSeries(const std::vector<std::string>& files);
    // 0 to 1; 1 once the run has ended, whether it succeeded or failed.
    float GetProgress() const;
    // Starts a run on the global task pool with one target path per series, in the
    // order they were added; the file format follows from each path's extension.
    // False, with a log line, when the count of paths differs from the count of series.
    bool WriteRegisteredFiles(const std::vector<std::string>& targets);
    // The last run stopped before writing every file (a series that could not be
    // registered, a target that could not be written); the log says why. Reset when
    // a run starts.
    bool HasFailed() const;

    // Test seam: the backend used in place of the elastix program the setting names;
    // null returns to the setting.
    void SetBackend(std::shared_ptr<RegistrationBackend> backend);

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};
