#pragma once

#include "foundation/meshmanager/MeshRecord.h"
#include "support/StoreDatabase.h"

#include <glm/vec2.hpp>

#include <map>
#include <string>

namespace ZvTest
{
// The shared store database, read back through the mesh keys.
struct MeshDatabase : StoreDatabase
{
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
};
} // namespace ZvTest
