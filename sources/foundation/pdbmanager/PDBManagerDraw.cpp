#include "foundation/pdbmanager/PDBManager.h"

#include "configsettings/ConfigManager.h"
#include "foundation/meshset/MeshSet.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "interactiveobject/ObjectScene.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace
{
constexpr float kFocusAtomFactor = 1.5f;
constexpr float kChainAtomFactor = 0.25f;
constexpr float kPickRadiusFactor = 4.0f;
const glm::ivec3 kChainAtomColour(100, 100, 100);
constexpr const char* kLabelStyle = "ScaleBar";
constexpr float kLabelSize = 0.0005f;
constexpr float kLabelLift = 0.05f;
const glm::ivec4 kLabelColour(200, 200, 0, 255);

glm::vec3 Position(const Atom& atom)
{
    return glm::vec3(atom.x, atom.y, atom.z);
}

glm::vec3 Apply(const glm::mat4& matrix, const glm::vec3& point)
{
    return glm::vec3(matrix * glm::vec4(point, 1.0f));
}

// The transform of the project's surfaces, which places the structures in its volume.
glm::mat4 MeshSetTransform(BaseProject* project)
{
    const std::shared_ptr<MeshSet> set = project ? project->GetMeshSet() : nullptr;
    return set ? set->GetTransform() : glm::mat4(1.0f);
}
} // namespace

// What one geometry rebuild draws with.
struct PDBManager::Frame
{
    GeometryRenderer* renderer = nullptr;
    glm::mat4 meshSet{1.0f};
    // The room placement of the pick spheres before their translation.
    glm::mat4 world{1.0f};
    glm::vec3 head{0.0f};
    float scale = 1.0f;
    float bondRadius = 0.0f;
    float cullDistance = 0.0f;
};

void PDBManager::Update(GeometryRenderer* renderer, BaseProject* project)
{
    if (!renderer)
        return;
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    Frame frame;
    frame.renderer = renderer;
    frame.meshSet = MeshSetTransform(project);
    frame.head = m_host ? m_host->GetHeadPosition() : glm::vec3(0.0f);
    if (transformation)
        frame.head = transformation->TransformPointToLocal(frame.head);
    frame.world = (transformation ? transformation->GetTransform() : glm::mat4(1.0f)) * frame.meshSet;

    m_chainColouring = ConfigManager::GetBoolVariable(kChainColouringSetting);
    const bool interaction = ConfigManager::GetBoolVariable(kInteractionSetting);

    struct Drawn
    {
        std::shared_ptr<PDBStructure> structure;
        bool focus = false;
        Residue activeResidue;
    };
    std::vector<Drawn> drawn;
    glm::mat4 transform;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ObjectScene* scene = m_host ? m_host->GetObjectScene() : nullptr;
        if (!interaction && m_interactionEnabled && scene)
            scene->RemoveAll(kSceneKey);
        if (interaction && !m_interactionEnabled)
            for (const std::shared_ptr<PDBStructure>& structure : m_structures)
            {
                if (scene)
                    scene->AddList(CollectObjects(*structure), kSceneKey);
                structure->selected = false;
                structure->hovered = false;
            }
        m_interactionEnabled = interaction;
        transform = m_transform;
        drawn.reserve(m_structures.size());
        for (const std::shared_ptr<PDBStructure>& structure : m_structures)
        {
            Drawn entry;
            entry.structure = structure;
            entry.focus = interaction && (structure->selected || structure->hovered);
            if (entry.focus)
                entry.activeResidue = structure->activeResidue;
            drawn.push_back(std::move(entry));
        }
    }

    const float s = glm::length(frame.meshSet * transform * glm::vec4(1.0f, 1.0f, 1.0f, 0.0f)) / std::sqrt(3.0f);
    frame.scale = (transformation ? transformation->GetScale() : 1.0f) * s;
    frame.bondRadius = frame.scale * kBondScale;
    frame.cullDistance = s * kCullUnits;

    std::vector<Placement> placements;
    for (const Drawn& entry : drawn)
    {
        DrawStructure(*entry.structure, entry.focus, entry.activeResidue, frame, interaction ? &placements : nullptr);
        renderer->MarkPersistent();
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    m_placements = std::move(placements);
}

void PDBManager::DrawStructure(const PDBStructure& structure, bool focus, const Residue& activeResidue,
                               const Frame& frame, std::vector<Placement>* placements) const
{
    GeometryRenderer& renderer = *frame.renderer;
    const float atomSize = frame.scale * kAtomScale;
    if (focus)
    {
        // The active residue stands out; the rest of the structure is a faint trace.
        for (const Bond& bond : activeResidue.bonds)
            DrawBond(bond, renderer, frame.meshSet, frame.bondRadius, frame.cullDistance, frame.head);
        for (const Atom& atom : activeResidue.atoms)
            renderer.AddOpaqueVertex(Apply(frame.meshSet, Position(atom)), atomSize * atom.radius * kFocusAtomFactor,
                                     GetAtomColor(atom));
        for (const Chain& chain : structure.chains)
            for (const Atom& atom : chain.atoms)
                renderer.AddOpaqueVertex(Apply(frame.meshSet, Position(atom)),
                                         atomSize * atom.radius * kChainAtomFactor, kChainAtomColour);
        renderer.CommitSpheres();
        return;
    }
    for (const Chain& chain : structure.chains)
    {
        for (const Residue& residue : chain.residues)
        {
            for (const Bond& bond : residue.bonds)
                DrawBond(bond, renderer, frame.meshSet, frame.bondRadius, frame.cullDistance, frame.head);
            if (!placements)
                continue;
            for (const Atom& atom : residue.atoms)
            {
                if (!atom.interactiveObject)
                    continue;
                Placement placement;
                placement.sphere = atom.interactiveObject;
                placement.radius = atom.radius * kPickRadiusFactor * atomSize;
                placement.transform = frame.world;
                placement.transform[3] = frame.world * glm::vec4(Position(atom), 1.0f);
                placements->push_back(std::move(placement));
            }
        }
        for (const Atom& atom : chain.atoms)
            renderer.AddOpaqueVertex(Apply(frame.meshSet, Position(atom)), atomSize * atom.radius, GetAtomColor(atom));
        renderer.CommitSpheres();
    }
    for (const Bond& bond : structure.bonds)
        DrawBond(bond, renderer, frame.meshSet, frame.bondRadius, frame.cullDistance, frame.head);
}

void PDBManager::DrawBond(const Bond& bond, GeometryRenderer& renderer, const glm::mat4& meshSet, float radius,
                          float cullDistance, const glm::vec3& head) const
{
    const glm::vec3 first = Apply(meshSet, Position(bond.first));
    if (m_largeStructureMode && glm::distance(head, first) >= cullDistance)
        return;
    // A cylinder between spheres at both ends: each half takes its atom's colour.
    renderer.AddOpaqueVertex(Apply(meshSet, Position(bond.second)), radius, GetAtomColor(bond.second));
    renderer.AddOpaqueVertex(first, radius, GetAtomColor(bond.first));
    renderer.CommitSWCSegments();
}

void PDBManager::UpdateSynchronous(GeometryRenderer* renderer, BaseProject* project)
{
    struct Label
    {
        std::string text;
        glm::vec3 position{0.0f};
    };
    std::vector<Placement> placements;
    std::vector<Label> labels;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        placements.swap(m_placements);
        if (m_interactionEnabled)
            for (const std::shared_ptr<PDBStructure>& structure : m_structures)
                if ((structure->hovered || structure->selected) && !structure->infoText.empty())
                    labels.push_back({structure->infoText, Position(structure->activeAtom)});
    }
    // The pick spheres are the frame thread's: the last rebuild's placements go on here.
    for (const Placement& placement : placements)
    {
        placement.sphere->SetRadius(placement.radius);
        placement.sphere->SetTransform(placement.transform);
    }

    ILabelTextureFactory* factory = m_host ? m_host->GetLabelTextureFactory() : nullptr;
    TextEngine& engine = TextEngine::GetInstance();
    if (!renderer || labels.empty() || !factory || !engine.IsInitialised())
        return;
    const glm::mat4 meshSet = MeshSetTransform(project);
    const int32_t style = engine.GetFontStyleIndex(kLabelStyle);
    for (const Label& label : labels)
    {
        const glm::ivec2 measured = engine.MeasureString(label.text, glm::ivec4(255), style);
        glm::ivec2 size = measured;
        const std::shared_ptr<TQ::Texture> texture =
            factory->GetLabelTexture(label.text, glm::vec4(255.0f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), style, size,
                                     false);
        if (!texture)
            continue;
        const glm::vec3 position =
            Apply(meshSet, label.position) + glm::vec3(0.0f, 0.0f, float(measured.y) * kLabelLift);
        renderer->AddVertex(position, kLabelSize, kLabelColour);
        renderer->SetTexture(texture, size, size / 2);
        renderer->CommitBillboards();
    }
}
