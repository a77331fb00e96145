#include "foundation/pdbmanager/PDBManager.h"

#include "configsettings/ConfigManager.h"
#include "interactiveobject/ObjectScene.h"
#include "projects/IProjectHost.h"

#include <cstdio>

PDBManager::PDBManager(IProjectHost* host) : m_host(host)
{
    m_interactionEnabled = ConfigManager::GetBoolVariable(kInteractionSetting);
    m_chainColouring = ConfigManager::GetBoolVariable(kChainColouringSetting);
}

PDBManager::~PDBManager()
{
    std::vector<std::shared_ptr<PDBStructure>> structures;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        structures.swap(m_structures);
        m_placements.clear();
    }
    // The last holder may be a refill task finishing on a worker after the
    // application is gone, so the scene is not asked here: the application drops
    // unreferenced objects every frame, and these are disabled until then.
    DropObjects(std::move(structures), nullptr);
}

void PDBManager::SetTransform(const glm::mat4& transform)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_transform = transform;
}

bool PDBManager::HasPDBs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_structures.empty();
}

glm::ivec3 PDBManager::GetAtomColor(const Atom& atom) const
{
    if (!m_chainColouring)
        return glm::ivec3(int(atom.red), int(atom.green), int(atom.blue));
    // A blank second character counts as the digit 1. Both characters are taken as
    // signed bytes and the products wrap as unsigned 32-bit numbers.
    const auto code = [](char c) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c))); };
    const uint32_t a = code(atom.chainId[0]);
    const uint32_t b = atom.chainId[1] == ' ' ? uint32_t('1') : code(atom.chainId[1]);
    const uint32_t red = (b * a * a) % 255u;
    const uint32_t green = ((b * b * a) >> 1) % 255u;
    const uint32_t blue = (((a * a) >> 1) * b) % 255u;
    return glm::ivec3(int(red), int(green), int(blue));
}

std::string PDBManager::GetAtomInfoText(const Atom& atom)
{
    std::string text = "Atom: ";
    text.append(atom.name.data(), atom.name.size());
    text += "\nSerial: " + std::to_string(atom.serial);
    text += "\nResidue: ";
    text.append(atom.residueName.data(), atom.residueName.size());
    text += "\nSequence: " + std::to_string(atom.residueSequence);
    text += "\nChain: ";
    text.append(atom.chainId.data(), atom.chainId.size());
    return text;
}

std::vector<std::shared_ptr<InteractiveObject>> PDBManager::CollectObjects(const PDBStructure& structure)
{
    std::vector<std::shared_ptr<InteractiveObject>> objects;
    for (const Chain& chain : structure.chains)
        for (const Residue& residue : chain.residues)
            for (const Atom& atom : residue.atoms)
                if (atom.interactiveObject)
                    objects.push_back(atom.interactiveObject);
    return objects;
}

void PDBManager::MakeInteractiveObjects(const std::shared_ptr<PDBStructure>& structure)
{
    // The handlers find their atom by position in the structure, which never changes
    // once loaded, and hold the structure weakly: an object that outlives its
    // structure (held by a tool for a frame) does nothing.
    const std::weak_ptr<PDBStructure> weak = structure;
    for (size_t c = 0; c < structure->chains.size(); ++c)
        for (size_t r = 0; r < structure->chains[c].residues.size(); ++r)
        {
            std::vector<Atom>& atoms = structure->chains[c].residues[r].atoms;
            for (size_t a = 0; a < atoms.size(); ++a)
            {
                auto object = std::make_shared<InteractiveSphere>();
                object->SetOnHoverBegin([this, weak, c, r, a](bool) { OnAtomPicked(weak, c, r, a, false); });
                object->SetOnHoverEnd([this, weak](bool) {
                    if (const std::shared_ptr<PDBStructure> s = weak.lock())
                    {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        s->hovered = false;
                    }
                });
                // The object's release after a grab is its selection.
                object->SetOnRelease([this, weak, c, r, a]() { OnAtomPicked(weak, c, r, a, true); });
                object->SetOnDeselect([this, weak]() {
                    if (const std::shared_ptr<PDBStructure> s = weak.lock())
                    {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        s->selected = false;
                    }
                });
                atoms[a].interactiveObject = object;
            }
        }
}

void PDBManager::OnAtomPicked(const std::weak_ptr<PDBStructure>& weak, size_t chain, size_t residue, size_t atom,
                              bool select)
{
    const std::shared_ptr<PDBStructure> structure = weak.lock();
    if (!structure)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A selected structure keeps its residue in view while other atoms are pointed at.
    if (!select && structure->selected)
        return;
    const Residue& picked = structure->chains[chain].residues[residue];
    structure->activeResidue = picked;
    structure->activeAtom = picked.atoms[atom];
    structure->infoText = GetAtomInfoText(structure->activeAtom);
    if (select)
        structure->selected = true;
    else
        structure->hovered = true;
}

void PDBManager::DropObjects(std::vector<std::shared_ptr<PDBStructure>> structures, ObjectScene* scene)
{
    // Other projects' structures share the scene's list, so only this manager's
    // objects leave it: disabled at once, and dropped by the scene once nobody holds
    // them (a refill that still draws the old structures lets go when it ends).
    for (const std::shared_ptr<PDBStructure>& structure : structures)
        for (const std::shared_ptr<InteractiveObject>& object : CollectObjects(*structure))
            object->m_enabled = false;
    structures.clear();
    if (scene)
        scene->RemoveUnreferenced();
}
