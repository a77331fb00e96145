#include "PDBFixture.h"

#include "foundation/molecules/StructureParser.h"
#include "projects/ITransformation.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/tqtextengine/TextEngine.h"

#include "support/GlmExpect.h"

#include <glm/gtc/matrix_transform.hpp>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{
using ZvTest::PDBFixture;
using ZvTest::StructureBuilder;

// The element styles of the structure readers.
struct ElementStyles : StructureParser
{
    PDBStructure* Parse(const std::string&) override { return nullptr; }
    Atom Styled(const char* code) const
    {
        Atom atom;
        GetElementStyle(code, atom);
        return atom;
    }
};

Atom InChain(char first, char second)
{
    Atom atom;
    atom.chainId = {first, second};
    return atom;
}

TEST(PDBColours, ChainsHaveTheirOwnColourAndOtherwiseAtomsTakeTheirElements)
{
    const ElementStyles styles;
    struct Case
    {
        const char* what;
        bool byChain;
        Atom atom;
        glm::ivec3 colour;
    };
    const Case cases[] = {
        {"chain A", true, InChain('A', ' '), {220, 2, 213}},
        {"chain B", true, InChain('B', ' '), {9, 183, 132}},
        {"chain C", true, InChain('C', ' '), {151, 108, 51}},
        {"chain A1 is chain A", true, InChain('A', '1'), {220, 2, 213}},
        {"carbon", false, styles.Styled("C "), {35, 35, 35}},
        {"an element without a style", false, styles.Styled("QQ"), {0, 204, 0}},
    };
    for (const Case& c : cases)
    {
        ConfigManager::SetBoolVariable(PDBManager::kChainColouringSetting, c.byChain);
        const PDBManager manager(nullptr);
        EXPECT_EQ(manager.GetAtomColor(c.atom), c.colour) << c.what;
    }
}

TEST(PDBDescription, FiveLinesNameTheAtomItsResidueAndItsChain)
{
    Atom atom;
    atom.name = {' ', 'C', 'A', ' '};
    atom.serial = 12;
    atom.residueName = {'A', 'L', 'A', ' '};
    atom.residueSequence = 5;
    atom.chainId = {'A', ' '};
    EXPECT_EQ(PDBManager::GetAtomInfoText(atom), "Atom:  CA \nSerial: 12\nResidue: ALA \nSequence: 5\nChain: A ");
}

// Chain A: ALA 5 with atoms 1 to 3 and two bonds, GLY 6 with atoms 4 and 5 and one
// bond, and the explicit bond 3-4.
PDBStructure TwoResidues()
{
    StructureBuilder builder;
    builder.Chain('A')
        .Residue("ALA", 5)
        .AtomAt(1, {0.0f, 0.0f, 0.0f})
        .AtomAt(2, {1.0f, 0.0f, 0.0f}, 2.0f)
        .AtomAt(3, {0.0f, 1.0f, 0.0f})
        .ResidueBond(0, 1)
        .ResidueBond(1, 2)
        .Residue("GLY", 6)
        .AtomAt(4, {0.0f, 0.0f, 1.0f})
        .AtomAt(5, {1.0f, 1.0f, 1.0f})
        .ResidueBond(0, 1)
        .ExplicitBond(3, 4);
    return builder.structure;
}

// The two-residue structure in a project whose surfaces stand at M.
struct PDBDraw : PDBFixture
{
    ZvTest::PDBProject project{&host};
    GeometryRenderer front{6};
    const glm::mat4 meshSet = glm::translate(glm::mat4(1.0f), glm::vec3(10.0f, 0.0f, 0.0f)) *
                              glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    std::unique_ptr<PDBManager> manager;

    PDBDraw()
    {
        project.InjectManager(ProjectManagerSlot::Mesh, records.DB());
        project.GetMeshSet()->SetTransform(meshSet);
        project.GetTransformation()->SetScale(0.5f);
        records.Embed("ALA", TwoResidues());
    }

    void Load()
    {
        manager = std::make_unique<PDBManager>(&host);
        manager->InjectDB(records.DB());
    }

    // One refill and one frame: the pick spheres take their places.
    void Frame()
    {
        Rebuild(*manager, &project);
        front.Clear(false);
        manager->UpdateSynchronous(&front, &project);
    }

    // Scale of the structures: the project's scale times the mesh set's (2).
    float Scale() const { return 0.5f * 2.0f; }
    glm::vec3 Placed(const glm::vec3& p) const { return glm::vec3(meshSet * glm::vec4(p, 1.0f)); }
    glm::vec3 InRoom(const glm::vec3& p) const
    {
        return glm::vec3(project.GetTransformation()->GetTransform() * meshSet * glm::vec4(p, 1.0f));
    }
    InteractiveObjectPtr PickAt(const glm::vec3& atom) { return host.scene.FindNearest(InRoom(atom), 0.0f); }

    std::vector<GeometryVertex> Spheres() const
    {
        std::vector<GeometryVertex> spheres;
        for (uint32_t i : renderer.GetSphereIndices())
            spheres.push_back(renderer.GetVertices()[i]);
        return spheres;
    }
};

void ExpectVertex(const GeometryVertex& v, const glm::vec3& position, float size, const glm::ivec3& rgb,
                  const std::string& what)
{
    SCOPED_TRACE(what);
    ZvTest::ExpectNear(glm::vec3(v.x, v.y, v.z), position);
    EXPECT_NEAR(v.size, size, 1e-6f);
    EXPECT_EQ(glm::ivec3(v.r, v.g, v.b), rgb);
}

TEST_F(PDBDraw, TheFullViewDrawsEveryAtomAndBondAndTheFocusViewTheActiveResidue)
{
    ConfigManager::SetBoolVariable(PDBManager::kInteractionSetting, true);
    Load();
    Frame();
    const float f = Scale();
    const glm::ivec3 carbon(35, 35, 35);

    // Five atoms and four bonds, each bond a cylinder between two end spheres.
    EXPECT_EQ(renderer.GetSphereIndices().size(), 5u + 4u * 2u);
    EXPECT_EQ(renderer.GetSWCCylinderIndices().size(), 4u * 2u);
    std::vector<GeometryVertex> spheres = Spheres();
    // ALA's two bonds (second atom first), GLY's bond, the chain's atoms, the explicit bond.
    ExpectVertex(spheres[0], Placed({1, 0, 0}), f * 0.1f, carbon, "bond 1-2, atom 2");
    ExpectVertex(spheres[1], Placed({0, 0, 0}), f * 0.1f, carbon, "bond 1-2, atom 1");
    const glm::vec3 atoms[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    const float radii[] = {1, 2, 1, 1, 1};
    for (size_t i = 0; i < 5; ++i)
        ExpectVertex(spheres[6 + i], Placed(atoms[i]), f * radii[i] * 0.3f, carbon, "atom " + std::to_string(i + 1));
    ExpectVertex(spheres[11], Placed({0, 0, 1}), f * 0.1f, carbon, "explicit bond 3-4, atom 4");

    // Pointing at atom 2 turns ALA into the focus: larger, with its bonds; the chain
    // is a small grey trace.
    const InteractiveObjectPtr atom2 = PickAt({1, 0, 0});
    ASSERT_NE(atom2, nullptr);
    EXPECT_NEAR(atom2->GetRadius(), 2.0f * 4.0f * f * 0.3f, 1e-6f);
    atom2->m_onHoverBegin(false);
    Frame();
    EXPECT_EQ(renderer.GetSphereIndices().size(), 2u * 2u + 3u + 5u);
    EXPECT_EQ(renderer.GetSWCCylinderIndices().size(), 2u * 2u);
    spheres = Spheres();
    for (size_t i = 0; i < 3; ++i)
        ExpectVertex(spheres[4 + i], Placed(atoms[i]), f * radii[i] * 0.3f * 1.5f, carbon, "ALA atom");
    for (size_t i = 0; i < 5; ++i)
        ExpectVertex(spheres[7 + i], Placed(atoms[i]), f * radii[i] * 0.3f * 0.25f, {100, 100, 100}, "trace");

    atom2->m_onHoverEnd(false);
    Frame();
    EXPECT_EQ(renderer.GetSphereIndices().size(), 5u + 4u * 2u);
}

TEST_F(PDBDraw, SwitchingInteractionOnAndOffAddsAndRemovesThePickSpheres)
{
    Load();
    Frame();
    EXPECT_FALSE(manager->IsInteractionEnabled());
    EXPECT_EQ(PickAt({1, 1, 1}), nullptr);

    ConfigManager::SetBoolVariable(PDBManager::kInteractionSetting, true);
    Frame();
    const InteractiveObjectPtr atom5 = PickAt({1, 1, 1});
    ASSERT_NE(atom5, nullptr);
    // Placed at (project placement) x M, translated to the atom.
    ZvTest::ExpectNear(glm::vec3(atom5->GetTransform()[3]), InRoom({1, 1, 1}));
    EXPECT_FLOAT_EQ(atom5->GetRadius(), 4.0f * Scale() * 0.3f);

    ConfigManager::SetBoolVariable(PDBManager::kInteractionSetting, false);
    Frame();
    EXPECT_EQ(PickAt({1, 1, 1}), nullptr);
}

TEST_F(PDBDraw, ASelectedResidueStaysWhileOtherAtomsArePointedAtAndItsAtomIsLabelled)
{
    TextEngine& text = TextEngine::GetInstance();
    if (!text.IsInitialised())
    {
        TypefaceDesc sans;
        sans.paths[0] = std::string(ZV_FONT_DIR) + "/DejaVuSans.ttf";
        sans.paths[1] = std::string(ZV_FONT_DIR) + "/DejaVuSans-Bold.ttf";
        text.InitFreeType({sans});
        text.AddFontStyle("ScaleBar", 20, 0, 0);
    }
    ConfigManager::SetBoolVariable(PDBManager::kInteractionSetting, true);
    Load();
    Frame();
    const InteractiveObjectPtr atom1 = PickAt({0, 0, 0});
    const InteractiveObjectPtr atom4 = PickAt({0, 0, 1});
    ASSERT_NE(atom1, nullptr);
    ASSERT_NE(atom4, nullptr);
    EXPECT_TRUE(front.GetBillboards().empty()) << "nothing is pointed at yet";

    atom1->m_onRelease(); // selects atom 1
    atom4->m_onHoverBegin(true);
    Frame();
    // Still ALA in focus, and atom 1 described above itself.
    EXPECT_EQ(renderer.GetSphereIndices().size(), 2u * 2u + 3u + 5u);
    Atom described = TwoResidues().FindAtomBySerial(1);
    const std::string info = PDBManager::GetAtomInfoText(described);
    ASSERT_EQ(host.labels.texts, std::vector<std::string>{info});
    ASSERT_EQ(front.GetBillboards().size(), 1u);
    const glm::ivec2 size = text.MeasureString(info, glm::ivec4(255), text.GetFontStyleIndex("ScaleBar"));
    const GeometryVertex& label = front.GetVertices()[size_t(front.GetBillboards()[0].vertex)];
    ExpectVertex(label, Placed({0, 0, 0}) + glm::vec3(0.0f, 0.0f, float(size.y) * 0.05f), 0.0005f, {200, 200, 0},
                 "label");
    EXPECT_EQ(front.GetBillboards()[0].textureTransform,
              glm::vec4(float(size.x), float(size.y), float(size.x / 2), float(size.y / 2)));

    // Deselected and no longer pointed at: the full view returns, without a label.
    atom1->m_onDeselect();
    atom4->m_onHoverEnd(true);
    Frame();
    EXPECT_EQ(renderer.GetSphereIndices().size(), 5u + 4u * 2u);
    EXPECT_TRUE(front.GetBillboards().empty());
}

TEST_F(PDBDraw, HoverEventsOnTheFrameThreadMeetARefillOnAWorker)
{
    ConfigManager::SetBoolVariable(PDBManager::kInteractionSetting, true);
    Load();
    Frame();
    const InteractiveObjectPtr atom1 = PickAt({0, 0, 0});
    const InteractiveObjectPtr atom4 = PickAt({0, 0, 1});
    ASSERT_NE(atom1, nullptr);
    ASSERT_NE(atom4, nullptr);

    std::atomic<bool> done{false};
    std::thread refill([&] {
        for (int i = 0; i < 200; ++i)
            Rebuild(*manager, &project);
        done = true;
    });
    while (!done)
    {
        atom4->m_onHoverBegin(false);
        atom1->m_onRelease();
        front.Clear(false);
        manager->UpdateSynchronous(&front, &project);
        atom1->m_onDeselect();
        atom4->m_onHoverEnd(false);
    }
    refill.join();
    Frame();
    EXPECT_EQ(renderer.GetSphereIndices().size(), 5u + 4u * 2u);
}

TEST_F(PDBDraw, AProjectRebuildsItsStructuresOnAWorkerAndDrawsThemInItsFrontRenderer)
{
    project.InjectManager(ProjectManagerSlot::PDB, records.DB());
    ASSERT_NE(project.GetPDBManager(), nullptr);
    EXPECT_TRUE(project.GetPDBManager()->HasPDBs());
    project.Update(0.01f); // swaps and starts the refill
    TaskManager::GetInstance().WaitUntilIdle();
    project.Update(0.01f); // the refilled renderer comes to the front
    ASSERT_NE(project.GetGrFront(), nullptr);
    EXPECT_EQ(project.GetGrFront()->GetSphereIndices().size(), 5u + 4u * 2u);
}

// Structures of 1,000,000 or 1,000,001 chain atoms in all, over two cache files; the
// first has a residue whose first bond starts near the head and whose second starts
// far from it.
struct PDBLarge : PDBFixture
{
    ZvTest::PDBProject project{&host};
    std::unique_ptr<PDBManager> manager;
    int changes = 0;

    void Load(size_t atoms)
    {
        ConfigManager::SetBoolVariable(PDBManager::kInteractionSetting, true);
        ConfigManager::SaveConfig();
        ConfigManager::SetVariableChangedCallback([this] { ++changes; });
        host.head = glm::vec3(0.5f, 1.0f, -2.0f);
        const glm::vec3 head = project.GetTransformation()->TransformPointToLocal(host.head);
        StructureBuilder first;
        first.Chain('A')
            .Residue("ALA", 1)
            .AtomAt(1, head + glm::vec3(100.0f, 0.0f, 0.0f))
            .AtomAt(2, head + glm::vec3(200.0f, 0.0f, 0.0f))
            .AtomAt(3, head)
            .ResidueBond(0, 2)
            .ResidueBond(1, 2)
            .ChainAtoms(499997);
        StructureBuilder second;
        second.Chain('B').ChainAtoms(atoms - 500000);
        Cache("BIG1.bin", first.structure);
        Cache("BIG2.bin", second.structure);
        records.SetPDB("default", "BIG1", glm::mat4(1.0f));
        records.SetPDB("default", "BIG2", glm::mat4(1.0f));
        manager = std::make_unique<PDBManager>(&host);
        manager->InjectDB(records.DB());
        Rebuild(*manager, &project);
    }
    ~PDBLarge() override { ConfigManager::SetVariableChangedCallback(nullptr); }

    // The interaction setting as the configuration file holds it.
    std::string SavedInteraction() const
    {
        std::ifstream in((dir / "data" / "Zovista" / "config.xml").string());
        std::stringstream stream;
        stream << in.rdbuf();
        const std::string text = stream.str();
        const std::string key = std::string("name=\"") + PDBManager::kInteractionSetting + "\" value=\"";
        const size_t begin = text.find(key);
        if (begin == std::string::npos)
            return "";
        const size_t value = begin + key.size();
        return text.substr(value, text.find('"', value) - value);
    }
};

TEST_F(PDBLarge, MoreThanAMillionAtomsSwitchInteractionOffAndCullDistantBonds)
{
    Load(1000001);
    EXPECT_TRUE(manager->IsLargeStructureMode());
    EXPECT_FALSE(ConfigManager::GetBoolVariable(PDBManager::kInteractionSetting));
    EXPECT_EQ(SavedInteraction(), "False");
    EXPECT_EQ(changes, 1);
    // The bond from the atom 200 away is culled (the cull distance is 180), the one
    // from 100 away is drawn.
    EXPECT_EQ(renderer.GetSWCCylinderIndices().size(), 2u);
}

TEST_F(PDBLarge, AMillionAtomsKeepInteractionAndEveryBond)
{
    Load(1000000);
    EXPECT_FALSE(manager->IsLargeStructureMode());
    EXPECT_TRUE(ConfigManager::GetBoolVariable(PDBManager::kInteractionSetting));
    EXPECT_EQ(SavedInteraction(), "True");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(renderer.GetSWCCylinderIndices().size(), 4u);
}
} // namespace
