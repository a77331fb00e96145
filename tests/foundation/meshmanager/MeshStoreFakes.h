#pragma once

#include "foundation/meshmanager/IMeshSetSink.h"
#include "foundation/meshmanager/IMeshStoreHost.h"
#include "foundation/meshmanager/SurfaceMesh.h"
#include "statesync/WorldState.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ZvTest
{
// A mesh set that records what the store hands it.
struct RecordingMeshSet : IMeshSetSink
{
    void ApplyStoredTransform(const glm::mat4& t) override { transform = t; }
    void AddMeshPlaceholders(const std::vector<std::pair<std::string, Box>>& boxes) override
    {
        for (const auto& [key, box] : boxes)
            AddMeshName(key.substr(key.rfind(':') + 1));
    }
    void AddMeshName(const std::string& name) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        names.push_back(name);
    }
    std::vector<std::string> GetMeshNameList() const override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return names;
    }
    void AddMesh(std::shared_ptr<SurfaceMesh> mesh) override { meshes.push_back(std::move(mesh)); }
    void OnMeshLoaded(const std::string& name, bool isNew) override
    {
        loaded.emplace_back(name, isNew);
        if (isNew)
            newCount += 1;
    }
    void RefreshMeshOpacities() override { ++refreshes; }
    std::vector<std::shared_ptr<SurfaceMesh>> GetMeshes() const override { return meshes; }
    uint64_t GetNewMeshCount() const override { return newCount; }
    void SetNewMeshCount(uint64_t count) override { newCount = count; }

    std::shared_ptr<SurfaceMesh> Mesh(const std::string& name) const
    {
        for (const auto& mesh : meshes)
            if (mesh->GetName() == name)
                return mesh;
        return nullptr;
    }

    mutable std::mutex mutex;
    glm::mat4 transform{0.0f};
    std::vector<std::string> names;
    std::vector<std::shared_ptr<SurfaceMesh>> meshes;
    std::vector<std::pair<std::string, bool>> loaded;
    int refreshes = 0;
    std::atomic<uint64_t> newCount{0};
};

// The store's surroundings: a shared state, a current set and the sent changes.
struct FakeMeshStoreHost : IMeshStoreHost
{
    StateSync::WorldState* GetWorldState() override { return &world; }
    bool IsSessionConnected() const override { return connected; }
    int GetNarrationState() const override { return narration; }
    bool HasCurrentProject() const override { return true; }
    std::shared_ptr<IMeshSetSink> GetCurrentMeshSet() override { return set; }
    void ShareTagOpacities(const std::map<std::string, float>& opacities) override { sharedTags.push_back(opacities); }
    void ShareGlobalOpacity(float opacity) override { sharedGlobal.push_back(opacity); }
    void ShareSelectedMesh(const std::string& name) override { sharedSelected.push_back(name); }

    StateSync::WorldState world;
    bool connected = false;
    int narration = 0;
    std::shared_ptr<RecordingMeshSet> set = std::make_shared<RecordingMeshSet>();
    std::vector<std::map<std::string, float>> sharedTags;
    std::vector<float> sharedGlobal;
    std::vector<std::string> sharedSelected;
};
} // namespace ZvTest
