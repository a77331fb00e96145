#pragma once

#include <map>
#include <memory>
#include <string>

namespace TQ
{
class Shader;
}

// The process-wide registry of shader programs built from stage files: each
// combination of files is built once and the same program handed to every caller.
// Frame thread only.
class ShaderCache
{
public:
    static ShaderCache& GetInstance();

    // The folder prefixed to every file name ("shaders/").
    void SetFolder(const std::string& folder) { m_folder = folder; }
    const std::string& GetFolder() const { return m_folder; }

    // Fragment file first; "" for no geometry stage. Returns the cached program,
    // building it on the first request (also when it fails to compile or link).
    TQ::Shader* GetProgram(const std::string& fragmentFile, const std::string& vertexFile,
                           const std::string& geometryFile);
    TQ::Shader* GetComputeProgram(const std::string& computeFile);

    static std::string ProgramKey(const std::string& fragmentFile, const std::string& vertexFile,
                                  const std::string& geometryFile, const std::string& definitions);
    static std::string ComputeKey(const std::string& computeFile, const std::string& definitions);

private:
    ShaderCache() = default;

    std::string m_folder;
    std::map<std::string, std::unique_ptr<TQ::Shader>> m_shaders;
};
