#pragma once

#include "foundation/meshmanager/MeshTagRecord.h"
#include "projectfileio/metadata/DBAccessor.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The store of a project's surface meshes: its tags and the import of mesh files
// into the project's database and the export of stored meshes as OBJ text, which
// run on one I/O thread of the store and report their progress through fields
// that another thread polls.
class MeshManager
{
public:
    MeshManager();
    // Waits for a running import or export.
    ~MeshManager();

    MeshManager(const MeshManager&) = delete;
    MeshManager& operator=(const MeshManager&) = delete;

    // Keeps the database handle and loads the tags ("meshTags") and their
    // opacities ("tagOpacities::", 1.0 when absent).
    void LoadTags(ProjectIO::DBAccessor database);
    std::map<std::string, float> GetTagOpacities() const;
    std::map<std::string, std::shared_ptr<MeshTagRecord>> GetMeshReviewStates() const;

    // Imports every file whose extension is known (".obj", ".ng"; others are
    // skipped), each as a mesh named after its file name, into the database's
    // current experiment. False when cancelled or when a file could not be
    // imported; the other files are imported all the same.
    bool ImportMeshFile(std::vector<boost::filesystem::path> paths);
    // The same on the store's I/O thread, after a running import or export ended.
    void ImportMeshFilesAsync(std::vector<boost::filesystem::path> paths);
    // Writes mesh i of the names to path i as OBJ text ("v" lines, then "f" lines);
    // an extension of the path becomes ".obj". False when cancelled, when a file
    // cannot be opened or when a stored mesh does not decode.
    bool ExportOBJ(std::vector<std::string> names, std::vector<boost::filesystem::path> paths);
    void ExportOBJAsync(std::vector<std::string> names, std::vector<boost::filesystem::path> paths);
    void ExportOBJsAsync(std::vector<std::string> names, std::vector<boost::filesystem::path> paths);

    // Progress of the last started import or export: 0 to 100 (100 once it ended,
    // also when cancelled), the file in hand, and (items done, items in all).
    float GetMeshIOPercentage() const;
    std::string GetMeshIOName() const;
    std::pair<int, int> GetMeshIOItems() const;
    // Asks the running import or export to stop at its next check.
    void CancelMeshIO();
    float GetIOPercentage() const { return GetMeshIOPercentage(); }
    std::string GetIOName() const { return GetMeshIOName(); }
    std::pair<int, int> GetIOItemizedProgress() const { return GetMeshIOItems(); }
    void CancelIO() { CancelMeshIO(); }

private:
    // Imports one file; false when its format is not supported here or it failed.
    bool ImportOne(const boost::filesystem::path& path);
    // Writes one stored mesh; false when the file cannot be opened or the mesh does
    // not decode; cancelled is set when the export was stopped inside.
    bool ExportOne(const std::string& name, const boost::filesystem::path& path, bool& cancelled);
    void SetIOName(const std::string& name);
    // True, and the flag cleared, when a cancel waits.
    bool TakeCancel();
    void StartIO(std::function<void()> work);

    ProjectIO::DBAccessor m_database;
    std::atomic<float> m_ioPercent{0.0f};
    std::string m_ioName;
    std::atomic<int32_t> m_ioTotal{0};
    std::atomic<int32_t> m_ioDone{0};
    std::atomic<int64_t> m_ioLineTotal{0};
    std::atomic<int64_t> m_ioLinesWritten{0};
    std::atomic<bool> m_ioCancel{false};
    std::thread m_ioThread;
    std::map<std::string, float> m_tagOpacities;
    std::map<std::string, std::shared_ptr<MeshTagRecord>> m_tagRecords;
    // Guards m_ioName, and the tag maps.
    mutable std::mutex m_mutex;
};
