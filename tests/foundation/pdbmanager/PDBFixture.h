#pragma once

#include "configsettings/ConfigManager.h"
#include "foundation/meshset/MeshSet.h"
#include "foundation/molecules/PDBStructureSerialisation.h"
#include "foundation/pdbmanager/PDBManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "interactiveobject/ObjectScene.h"
#include "projectfileio/ProjectMeta.h"
#include "projects/BaseProject.h"
#include "projects/MeshSlot.h"
#include "projects/UserCoordinateFrameTransformation.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqtextengine/ILabelTextureFactory.h"

#include "support/MetadataDatabase.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace ZvTest
{
// The project's metadata alone, opened as a project opens it ("default" current).
class PDBRecords final : public ProjectMeta
{
public:
    explicit PDBRecords(const boost::filesystem::path& folder) { OpenMetadataDatabase(m_dbAccessor, folder); }
    std::string GetProjectName() override { return "molecules"; }
    ProjectIO::DBAccessor& DB() { return m_dbAccessor; }

    // Attaches the structure and embeds a copy of it, as signing a project does.
    void Embed(const std::string& name, const PDBStructure& structure)
    {
        SetPDB("default", name, glm::mat4(1.0f));
        m_dbAccessor.Write("default::embeddedPDBs::" + name, structure);
    }
};

// Labels as textures that are never drawn, with the texts asked for.
struct RecordingLabels : ILabelTextureFactory
{
    std::vector<std::string> texts;
    std::shared_ptr<TQ::Texture> GetLabelTexture(const std::string& text, const glm::vec4&, const glm::vec4&, int32_t,
                                                 glm::ivec2&, bool) override
    {
        texts.push_back(text);
        // A handle that owns nothing: the recording renderer only keeps it.
        return std::shared_ptr<TQ::Texture>(std::shared_ptr<TQ::Texture>(), reinterpret_cast<TQ::Texture*>(this));
    }
};

struct PDBHost : IProjectHost
{
    bool HasGraphics() const override { return false; }
    glm::vec3 GetHeadPosition() const override { return head; }
    ObjectScene* GetObjectScene() override { return &scene; }
    ILabelTextureFactory* GetLabelTextureFactory() override { return &labels; }
    glm::vec3 head{0.0f};
    ObjectScene scene;
    RecordingLabels labels;
};

// A project standing alone with a mesh set, whose transform places the structures.
class PDBProject : public BaseProject
{
public:
    explicit PDBProject(IProjectHost* host) : BaseProject(host, false), m_setHost(*this)
    {
        SetTransformation(std::make_unique<UserCoordinateFrameTransformation>());
        GetMeshSlot()->SetSetMaker([this]() { return std::make_shared<::MeshSet>(&m_setHost, false, false); });
    }
    ~PDBProject() override { StopRefill(); }
    Type GetType() const override { return Voxel; }
    void OnNonUIRender(unsigned, bool, const TQ::Camera*) override {}
    using BaseProject::InjectManager;

private:
    ProjectMeshSetHost m_setHost;
};

// A structure of one chain, or several, built atom by atom.
struct StructureBuilder
{
    PDBStructure structure;

    StructureBuilder& Chain(char id)
    {
        structure.chains.emplace_back();
        structure.chains.back().id = {id, ' '};
        return *this;
    }
    StructureBuilder& Residue(const char* name, int64_t sequence)
    {
        ::Residue residue;
        std::copy(name, name + 3, residue.name.begin());
        residue.sequence = sequence;
        structure.chains.back().residues.push_back(residue);
        return *this;
    }
    // An atom of the current residue, held in its residue's list and its chain's.
    StructureBuilder& AtomAt(int64_t serial, glm::vec3 position, float radius = 1.0f)
    {
        ::Chain& chain = structure.chains.back();
        ::Residue& residue = chain.residues.back();
        Atom atom;
        atom.name = {' ', 'C', 'A', ' '};
        std::copy(residue.name.begin(), residue.name.end(), atom.residueName.begin());
        atom.serial = serial;
        atom.residueSequence = residue.sequence;
        atom.x = position.x;
        atom.y = position.y;
        atom.z = position.z;
        atom.chainId = chain.id;
        atom.elementCode = {'C', ' '};
        atom.red = 35;
        atom.green = 35;
        atom.blue = 35;
        atom.radius = radius;
        residue.atoms.push_back(atom);
        chain.atoms.push_back(atom);
        return *this;
    }
    // Atoms of the chain's list only, at the origin.
    StructureBuilder& ChainAtoms(size_t count)
    {
        Atom atom;
        atom.radius = 1.0f;
        structure.chains.back().atoms.resize(structure.chains.back().atoms.size() + count, atom);
        return *this;
    }
    // A bond of the current residue between two of its atoms, by their place in it.
    StructureBuilder& ResidueBond(size_t first, size_t second)
    {
        ::Residue& residue = structure.chains.back().residues.back();
        residue.bonds.push_back({residue.atoms.at(first), residue.atoms.at(second)});
        return *this;
    }
    StructureBuilder& ExplicitBond(int64_t first, int64_t second)
    {
        structure.bonds.push_back({structure.FindAtomBySerial(first), structure.FindAtomBySerial(second)});
        return *this;
    }
};

inline std::string CacheBytes(const PDBStructure& structure)
{
    auto buffer = std::make_shared<TQ::MemoryFileAppenable>();
    TQSerialisation::SerialisePDBStructure(TQ::FileHandle(buffer, {}), structure);
    return std::string(buffer->GetPointerConst(), buffer->GetSize());
}

// A manager over a real metadata database, with the program-data and user folders in
// a temporary folder and both structure settings chosen by the test.
struct PDBFixture : testing::Test
{
    TempDir dir;
    ScopedEnvironmentVariable state{"XDG_STATE_HOME", (dir / "state").string()};
    ScopedEnvironmentVariable data{"XDG_DATA_HOME", (dir / "data").string()};
    PDBRecords records{dir / "db"};
    PDBHost host;
    GeometryRenderer renderer{6};

    PDBFixture()
    {
        ConfigManager::SetBoolVariable(PDBManager::kInteractionSetting, false);
        ConfigManager::SetBoolVariable(PDBManager::kChainColouringSetting, false);
    }

    // Writes a file into the program-data folder ("<STATE>/Zovista"), or next to it.
    void WriteProgramData(const std::string& relative, const std::string& bytes)
    {
        const boost::filesystem::path folder = TQ::FileSystem::GetAbsolutePath(".", TQ::Location::ProgramData);
        const boost::filesystem::path path = (folder / relative).lexically_normal();
        boost::filesystem::create_directories(path.parent_path());
        std::ofstream(path.string(), std::ios::binary) << bytes;
    }

    void Cache(const std::string& fileName, const PDBStructure& structure)
    {
        WriteProgramData(fileName, CacheBytes(structure));
    }

    // Rebuilds the geometry as a refill does.
    void Rebuild(PDBManager& manager, BaseProject* project = nullptr)
    {
        renderer.Clear(false);
        manager.Update(&renderer, project);
    }
};
} // namespace ZvTest
