#pragma once

#include "foundation/objloader/ObjMaterial.h"
#include "foundation/objloader/ObjMaterialSource.h"
#include "foundation/objloader/ObjShape.h"
#include "foundation/objloader/ObjVertexIndex.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// Reader of Wavefront OBJ meshes and their MTL material libraries. A vertex line
// may carry a colour after its coordinates, as three integers 0..255 or as three
// fractions 0..1. Nothing is kept between calls; separate reads may run on
// separate threads.
class ObjLoader
{
public:
    // Opens `fileName` and reads it with material libraries taken from
    // mtlBaseFolder + library name. `shapes` is emptied first; `materials` only grows.
    // False when the file does not open (`err` then holds only the reason) and in the
    // cases of ReadObjStream; warnings about material libraries are appended to `err`.
    static bool ReadObjFile(std::vector<ObjShape>& shapes, std::vector<ObjMaterial>& materials, std::string& err,
                            const std::string& fileName, const std::string& mtlBaseFolder = std::string(),
                            bool triangulate = true);

    // Reads OBJ text to its end, appending the shapes of its groups and objects to
    // `shapes` (a shape without faces is left out). With `triangulate` every face is
    // split into a fan of triangles. Returns false when the material source fails,
    // when a face names a vertex that the text does not define, when a line is
    // longer than the line buffer or when the stream cannot be read; the shapes
    // completed before stay in `shapes` and the reason is appended to `err`.
    static bool ReadObjStream(std::vector<ObjShape>& shapes, std::vector<ObjMaterial>& materials, std::string& err,
                              std::istream& stream, ObjMaterialSource& source, bool triangulate);

    // Reads MTL text to its end: appends its materials (at least one: a library
    // without "newmtl" gives one material with the empty name) and enters their
    // names into `materialMap`; a name already there keeps its index. Stops at a
    // line longer than the line buffer, leaving the stream failed.
    static void ReadMtlStream(ObjMaterialMap& materialMap, std::vector<ObjMaterial>& materials, std::istream& stream);

    // Text operations shared by both readers. The cursor points into a
    // NUL-terminated line and is advanced past what was read; it never moves past the
    // line's end.

    // Strict decimal number: sign, digits, optional fraction and exponent; stops at
    // the first character that does not fit. `out` is written only on success.
    static bool ParseNumber(const char* begin, const char* end, double& out);
    // The next token as a number; 0 when it does not parse or is out of float range.
    static float ParseFloat(const char*& cursor);
    // The next integer, read like the C library's atoi but saturating at the int32
    // range.
    static int32_t ParseInt(const char*& cursor);
    // The next word: up to a space, tab, CR or the end of the line.
    static std::string ParseWord(const char*& cursor);
    // A file's index (1-based, or negative: relative to the `n` items read so far)
    // to a zero-based index. 0 stays 0.
    static int32_t FixIndex(int32_t i, int32_t n);
    // One face corner: v, v/t, v//n or v/t/n.
    static ObjVertexIndex ParseVertexIndex(const char*& cursor, int32_t vertexCount, int32_t normalCount,
                                           int32_t texcoordCount);
    // The value counts of a tag: ints[/floats[/strings]]; missing counts are 0.
    static void ParseTagSizes(const char*& cursor, int32_t& intCount, int32_t& floatCount, int32_t& stringCount);

private:
    struct ReadState;
    // Turns the pending faces into the current shape's geometry and clears them;
    // false (with the reason in `err`) when a corner names no vertex read so far.
    static bool FlushFaces(ReadState& state, std::string& err);
    // Ends the current shape at a "g" or "o" line (kept when it has faces) and names
    // the next one; false as FlushFaces.
    static bool StartShape(ReadState& state, std::vector<ObjShape>& shapes, std::string name, std::string& err);
    // The number of the corner's vertex in the current shape, added when new.
    static uint32_t AddVertex(ReadState& state, const ObjVertexIndex& corner);
};
