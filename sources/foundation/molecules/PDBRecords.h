#pragma once

#include "foundation/molecules/PDBStructureSerialisation.h"
#include "projectfileio/DBAccessor.h"
#include "projectfileio/DBValueCodec.h"

#include <glm/mat4x4.hpp>

#include <map>
#include <string>

// The molecule records of a project's metadata database. Defined here so that the
// project container, which embeds structures, uses the same readers without linking
// the molecule code.

// The structure stored under the full key ("experiment::embeddedPDBs::id"), read
// into a fresh default record; a copy of fallback when the key is absent. A value
// that does not decode throws the serialisation error.
inline PDBStructure GetPDBStructure(const ProjectIO::DBAccessor& db, const std::string& key,
                                    const PDBStructure& fallback)
{
    std::string bytes;
    if (!db.Get(key, &bytes))
        return fallback;
    PDBStructure structure;
    ProjectIO::DBValueCodec::Decode(bytes.data(), bytes.size(), structure);
    return structure;
}

// Clears the map, then adds every non-empty value under the key prefix as a matrix
// under its full key (the placements "experiment::pdb::id").
inline bool GetMat4Map(const ProjectIO::DBAccessor& db, const std::string& prefix,
                       std::map<std::string, glm::mat4>& matrices)
{
    matrices.clear();
    return db.ForEachWithPrefix(prefix, [&matrices](const std::string& key, const char* value, size_t size) {
        if (size == 0)
            return;
        glm::mat4 matrix(1.0f);
        ProjectIO::DBValueCodec::Decode(value, size, matrix);
        matrices[key] = matrix;
    });
}
