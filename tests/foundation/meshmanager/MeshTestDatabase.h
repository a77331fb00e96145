#pragma once

#include "foundation/meshmanager/MeshRecord.h"
#include "projectfileio/DBAccessor.h"
#include "support/MetadataDatabase.h"
#include "support/TempDir.h"

#include <glm/vec2.hpp>

#include <map>
#include <string>

namespace ZvTest
{
// A metadata database of its own with the experiment "default" current.
struct MeshDatabase
{
    MeshDatabase() { OpenMetadataDatabase(db, dir / "db"); }

    // Every key under "default::" with its stored bytes.
    std::map<std::string, std::string> Records()
    {
        std::map<std::string, std::string> all;
        db.ForEachWithPrefix("default::", [&all](const std::string& key, const char* value, size_t size) {
            all[key] = std::string(value, size);
        });
        return all;
    }

    MeshRecord Mesh(const std::string& name) { return db.Read("default::meshes::" + name, MeshRecord{}); }
    glm::ivec2 Meta(const std::string& name) { return db.Read("default::meshMeta::" + name, glm::ivec2(-1)); }

    TempDir dir;
    ProjectIO::DBAccessor db;
};
} // namespace ZvTest
