#include "foundation/meshmanager/SurfaceMesh.h"

#include "tqframework/logging/Logging.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>

#include <exception>
#include <limits>

// STEP models through Open CASCADE: every shape triangulated, all faces merged,
// then stored without shared vertices so that each triangle keeps a flat normal.
namespace
{
constexpr double kLinearDeflection = 1.0;
constexpr double kAngularDeflection = 0.5;

// The triangles of the model, three room-space corners each, in face order; the
// winding follows each face's orientation.
bool Triangulate(const std::string& path, const std::string& name, std::vector<float>& corners)
{
    STEPControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
    {
        LogMessage(LogWarning, "Failed loading the stp file. %s ; it is not a readable STEP model", name.c_str());
        return false;
    }
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    for (Standard_Integer root = 1; root <= reader.NbRootsForTransfer(); ++root)
    {
        reader.TransferRoot(root);
        for (Standard_Integer shape = 1; shape <= reader.NbShapes(); ++shape)
        {
            const TopoDS_Shape& transferred = reader.Shape(shape);
            BRepMesh_IncrementalMesh mesh(transferred, kLinearDeflection, Standard_False, kAngularDeflection,
                                          Standard_False);
            builder.Add(compound, transferred);
        }
    }

    uint64_t triangles = 0;
    for (TopExp_Explorer faces(compound, TopAbs_FACE); faces.More(); faces.Next())
    {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(TopoDS::Face(faces.Current()), location);
        if (!triangulation.IsNull())
            triangles += uint64_t(triangulation->NbTriangles());
    }
    if (triangles == 0)
    {
        LogMessage(LogWarning, "No triangulation on the shape of %s", name.c_str());
        return false;
    }
    if (3 * triangles > uint64_t(std::numeric_limits<int32_t>::max()))
    {
        LogMessage(LogWarning, "Failed loading the stp file: %s ; the model has too many triangles.", name.c_str());
        return false;
    }

    corners.reserve(size_t(9 * triangles));
    for (TopExp_Explorer faces(compound, TopAbs_FACE); faces.More(); faces.Next())
    {
        const TopoDS_Face& face = TopoDS::Face(faces.Current());
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
        if (triangulation.IsNull())
            continue;
        const gp_Trsf transform = location.Transformation();
        const bool reversed = face.Orientation() == TopAbs_REVERSED;
        for (Standard_Integer t = 1; t <= triangulation->NbTriangles(); ++t)
        {
            Standard_Integer a, b, c;
            triangulation->Triangle(t).Get(a, b, c);
            if (reversed)
                std::swap(b, c);
            for (const Standard_Integer node : {a, b, c})
            {
                const gp_Pnt point = triangulation->Node(node).Transformed(transform);
                corners.push_back(float(point.X()));
                corners.push_back(float(point.Y()));
                corners.push_back(float(point.Z()));
            }
        }
    }
    return true;
}
} // namespace

bool SurfaceMesh::LoadSTEP(const std::string& path, ProjectIO::DBAccessor& db)
{
    m_vertexCount = 0;
    m_indexCount = 0;
    m_hasColors = false;
    m_hasTexCoords = false;

    std::vector<float> positions;
    try
    {
        if (!Triangulate(path, m_name, positions))
        {
            ZVLOG_LOCATION();
            return false;
        }
    }
    catch (const Standard_Failure& failure)
    {
        LogMessage(LogWarning, "Failed loading the stp file: %s ; %s", m_name.c_str(), failure.GetMessageString());
        ZVLOG_LOCATION();
        return false;
    }
    catch (const std::exception& error)
    {
        LogMessage(LogWarning, "Failed loading the stp file: %s ; %s", m_name.c_str(), error.what());
        ZVLOG_LOCATION();
        return false;
    }

    const size_t n = positions.size() / 3;
    std::vector<uint32_t> indices(n);
    for (size_t i = 0; i < n; ++i)
        indices[i] = uint32_t(i);
    m_vertexCount = int32_t(n);
    if (!SetIndices(std::move(indices)))
        return false;
    std::vector<uint8_t> noColors, noMaterials;
    std::vector<float> noTexCoords;
    const bool stored = BuildAndStore(db, positions, noColors, noTexCoords, noMaterials);
    FreeCpuData();
    return stored;
}
