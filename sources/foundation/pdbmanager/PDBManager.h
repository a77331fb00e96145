#pragma once

#include "foundation/molecules/PDBStructure.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BaseProject;
class GeometryRenderer;
class IProjectHost;
class InteractiveObject;
class ObjectScene;

namespace ProjectIO
{
class DBAccessor;
}

// The molecular structures attached to a project, drawn as balls and sticks inside
// its volume: atoms as spheres coloured by element or by chain, bonds as capsules
// whose halves take their atoms' colours. Pointing at an atom shows its description
// above it; selecting one keeps the view on its residue.
//
// Threads: InjectDB runs where the project opens, Update on the worker that refills
// the project's back renderer, UpdateSynchronous and the atoms' hover and select
// handlers on the frame thread. They share the structure list and the display state
// under one mutex; the atoms' pick spheres belong to the frame thread, so Update
// only computes their placements and UpdateSynchronous applies them.
class PDBManager
{
public:
    static constexpr const char* kSceneKey = "PDB";
    static constexpr const char* kInteractionSetting = "enablePDBInteraction";
    static constexpr const char* kChainColouringSetting = "pdbChainColoring";
    // Above this many chain atoms interaction is switched off and distant bonds are culled.
    static constexpr uint64_t kLargeStructureAtoms = 1000000;
    static constexpr float kAtomScale = 0.3f;
    static constexpr float kBondScale = 0.1f;
    // Bonds farther from the head than this many scaled units are culled in large mode.
    static constexpr float kCullUnits = 180.0f;

    explicit PDBManager(IProjectHost* host);
    ~PDBManager();
    PDBManager(const PDBManager&) = delete;
    PDBManager& operator=(const PDBManager&) = delete;

    // Loads every structure placed under "pdb::" in the current experiment, from its
    // embedded copy or else from its cache file in the program-data folder. Structures
    // of an earlier call are dropped first; a damaged one is logged and skipped.
    void InjectDB(ProjectIO::DBAccessor db);
    // The structures' transform (the project's skeleton transform); it sets their scale.
    void SetTransform(const glm::mat4& transform);
    // Rebuilds all structures' geometry into the renderer (the project's back one).
    void Update(GeometryRenderer* renderer, BaseProject* project);
    // Places the atoms' pick spheres and draws the description of the active atom
    // into the renderer (the project's front one).
    void UpdateSynchronous(GeometryRenderer* renderer, BaseProject* project);
    bool HasPDBs() const;
    // By chain while chain colouring is on, otherwise the atom's element colour.
    glm::ivec3 GetAtomColor(const Atom& atom) const;

    // Five lines: atom name, serial, residue name, residue sequence and chain.
    static std::string GetAtomInfoText(const Atom& atom);

    bool IsLargeStructureMode() const { return m_largeStructureMode; }
    bool IsInteractionEnabled() const { return m_interactionEnabled; }

private:
    struct Placement
    {
        std::shared_ptr<InteractiveObject> sphere;
        float radius = 0.0f;
        glm::mat4 transform{1.0f};
    };
    struct Frame;

    // Loads one structure; null when it is neither embedded nor cached.
    std::shared_ptr<PDBStructure> LoadStructure(const ProjectIO::DBAccessor& db, const std::string& name) const;
    void MakeInteractiveObjects(const std::shared_ptr<PDBStructure>& structure);
    void OnAtomPicked(const std::weak_ptr<PDBStructure>& structure, size_t chain, size_t residue, size_t atom,
                      bool select);
    // Takes the structures' pick spheres out of the scene (when given) or leaves them
    // disabled for the scene's next sweep.
    static void DropObjects(std::vector<std::shared_ptr<PDBStructure>> structures, ObjectScene* scene);
    static std::vector<std::shared_ptr<InteractiveObject>> CollectObjects(const PDBStructure& structure);

    void DrawStructure(const PDBStructure& structure, bool focus, const Residue& activeResidue, const Frame& frame,
                       std::vector<Placement>* placements) const;
    void DrawBond(const Bond& bond, GeometryRenderer& renderer, const glm::mat4& meshSet, float radius,
                  float cullDistance, const glm::vec3& head) const;

    IProjectHost* m_host = nullptr;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<PDBStructure>> m_structures;
    glm::mat4 m_transform{1.0f};
    std::vector<Placement> m_placements;
    std::atomic<bool> m_interactionEnabled{false};
    std::atomic<bool> m_chainColouring{false};
    std::atomic<bool> m_largeStructureMode{false};
};
