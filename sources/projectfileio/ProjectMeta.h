#pragma once

#include "projectfileio/CoordinateFrame.h"
#include "projectfileio/DBAccessor.h"

#include <glm/vec2.hpp>

#include <string>
#include <vector>

// The base of every project implementation: the project's metadata database and
// the records kept in it. Almost every record lives under the current experiment
// ("experiment::record"); operations that name an experiment select it first,
// which also makes it the project's current experiment.
class ProjectMeta
{
public:
    ProjectMeta() = default;

    // Removes the experiment's list entry and every one of its records. Global
    // keys and other experiments stay; the current experiment is not changed.
    virtual bool DeleteExperiment(const std::string& experiment);
    // Lists the experiment (an existing entry is rewritten).
    virtual void AddExperiment(const std::string& experiment);
    // Makes a listed experiment current, in memory and in the database.
    virtual void SetExperiment(const std::string& experiment);
    // Replaces the family of records under the key prefix in one experiment by a
    // byte-for-byte copy of those of another.
    virtual bool CopyAnnotations(const std::string& keyPrefix, const std::string& from, const std::string& to);
    // Replaces every record of one experiment by a copy of another's. The target is
    // not listed by this; AddExperiment makes it selectable.
    virtual bool CopyExperiment(const std::string& from, const std::string& to);
    // The stored current experiment, "default" when none is stored.
    virtual std::string GetCurrentExperiment();
    // Replaces the in-memory frame that annotation imports and exports convert with.
    virtual void SetCoordinateFrame(const ProjectIO::CoordinateFrame& frame);
    virtual std::string GetProjectName() = 0;
    // The SHA-256 text of the root block, a global record.
    virtual std::string GetBlockHash();
    virtual void SetBlockHash(const std::string& hash);

    // Render defaults: each selects the experiment "default" (making it current) and
    // writes stored uniforms of its volume render "MultipurposeShader", view 0.
    // Thresholds and windows are in log space: -4 the darkest sample, 0 the brightest.
    // Text of space-separated numbers: one or two give the common threshold and
    // window, more give per-channel (low, high) pairs.
    void ApplyWindowDefaults(const std::string& values);
    // One number is the common contrast, more are per-channel contrasts.
    void ApplyContrastDefaults(const std::string& values);
    // Emission and absorption with opacity ln 2.
    void ApplyAbsorptionModel();
    // Maximum intensity projection.
    void ApplyMIPModel();

    // The stored thresholds of the experiment's active render mode in view (preset)
    // view, as (low, high) sample values per channel for the sample type code
    // (0 for 8-bit, 1 for 16-bit, ...). n entries (0, 0) when the experiment does not
    // exist; (0, largest sample) for a channel without stored thresholds.
    std::vector<glm::ivec2> GetThresholds(const std::string& experiment, int view, int dataType, int channelCount);

    const ProjectIO::CoordinateFrame& GetCoordinateFrame() const { return m_coordinateFrame; }

protected:
    // Destroyed through the implementation interface, which adds the virtual destructor.
    ~ProjectMeta() = default;

    // Selects a listed experiment, or reports the unknown name and returns false;
    // callers then return their empty result without touching the database.
    bool SelectExperiment(const std::string& experiment);

    ProjectIO::DBAccessor m_dbAccessor;
    ProjectIO::CoordinateFrame m_coordinateFrame;
};
