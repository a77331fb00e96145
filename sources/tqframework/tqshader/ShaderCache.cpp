#include "tqframework/tqshader/ShaderCache.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqshader/Shader.h"

namespace
{
TQ::FileHandle OpenStage(const std::string& folder, const std::string& file)
{
    return TQ::FileSystem::OpenFile(boost::filesystem::path(folder) / file, TQ::IFile::FILE_READ, TQ::Location::Resources);
}
} // namespace

ShaderCache& ShaderCache::GetInstance()
{
    // Never destroyed: the context is gone by the time static destructors run.
    static ShaderCache* s_instance = new ShaderCache();
    return *s_instance;
}

std::string ShaderCache::ProgramKey(const std::string& fragmentFile, const std::string& vertexFile,
                                    const std::string& geometryFile, const std::string& definitions)
{
    return "FS:" + fragmentFile + ";VS:" + vertexFile + ";GS:" + geometryFile + ";D:" + definitions;
}

std::string ShaderCache::ComputeKey(const std::string& computeFile, const std::string& definitions)
{
    return "CS:" + computeFile + ";D:" + definitions;
}

TQ::Shader* ShaderCache::GetProgram(const std::string& fragmentFile, const std::string& vertexFile,
                                    const std::string& geometryFile)
{
    const std::string key = ProgramKey(fragmentFile, vertexFile, geometryFile, "");
    auto found = m_shaders.find(key);
    if (found != m_shaders.end())
        return found->second.get();

    auto shader = std::make_unique<TQ::Shader>();
    const TQ::FileHandle vertex = OpenStage(m_folder, vertexFile);
    const TQ::FileHandle fragment = OpenStage(m_folder, fragmentFile);
    const TQ::FileHandle geometry = geometryFile.empty() ? TQ::FileHandle() : OpenStage(m_folder, geometryFile);
    if (vertex.Valid() && fragment.Valid())
        shader->Build("", key, vertex, fragment, geometry);
    else
    {
        // Kept unbuilt: every uniform lookup gives -1 and the request is not retried.
        LogMessage(LogError, "Missing shader file: %s", (vertex.Valid() ? fragmentFile : vertexFile).c_str());
        ZVLOG_LOCATION();
    }
    TQ::Shader* result = shader.get();
    m_shaders.emplace(key, std::move(shader));
    return result;
}

TQ::Shader* ShaderCache::GetComputeProgram(const std::string& computeFile)
{
    const std::string key = ComputeKey(computeFile, "");
    auto found = m_shaders.find(key);
    if (found != m_shaders.end())
        return found->second.get();

    auto shader = std::make_unique<TQ::Shader>();
    const TQ::FileHandle compute = OpenStage(m_folder, computeFile);
    if (compute.Valid())
        shader->BuildCompute("", key, compute);
    else
    {
        LogMessage(LogError, "Missing shader file: %s", computeFile.c_str());
        ZVLOG_LOCATION();
    }
    TQ::Shader* result = shader.get();
    m_shaders.emplace(key, std::move(shader));
    return result;
}
