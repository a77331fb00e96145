#pragma once

#include "inworld/Teleprompter.h"

#include <glm/vec3.hpp>

#include <map>
#include <string>
#include <vector>

namespace ZvTest
{
// The script library, the narration state and the head as the test sets them.
struct FakeTeleprompterHost : ITeleprompterHost
{
    std::vector<std::string> GetScriptNames() const override { return names; }
    std::string GetScript(const std::string& name) const override
    {
        const auto found = scripts.find(name);
        return found == scripts.end() ? std::string() : found->second;
    }
    bool GetScriptsDirty() const override { return dirty; }
    void ClearScriptsDirty() override { dirty = false; }
    int GetNarrationState() const override { return narrationState; }
    glm::vec3 GetHeadPosition() const override { return head; }
    GeometryRenderer* GetGeometryRenderer() const override { return renderer; }

    void Add(const std::string& name, const std::string& text)
    {
        names.push_back(name);
        scripts[name] = text;
    }

    std::vector<std::string> names;
    std::map<std::string, std::string> scripts;
    bool dirty = false;
    int narrationState = 0;
    glm::vec3 head{0.0f, 0.0f, 1.7f};
    GeometryRenderer* renderer = nullptr;
};
} // namespace ZvTest
