#include "tqframework/tqmaterials/Material.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <epoxy/gl.h>
#include <pugixml.hpp>

namespace TQ
{
Material::Material(const std::string& name, Shader* shader) : m_name(name), m_shader(shader)
{
    uint32_t offset = 0;
    if (m_shader)
    {
        m_shader->FirstUniform();
        std::string uniform;
        while (const Shader::UniformInfo* info = m_shader->NextUniform(uniform))
        {
            Parameter parameter(*info, offset, false);
            offset += parameter.GetSlotCount();
            m_index[uniform] = static_cast<int>(m_parameters.size());
            m_parameters.push_back(parameter);
        }
    }
    m_defaults.assign(offset, 0);
}

MaterialPtr Material::Create(const std::string& name, Shader* shader)
{
    MaterialPtr material = std::make_shared<Material>(name, shader);
    material->m_self = material;
    return material;
}

MaterialInstancePtr Material::CreateInstance(const std::string& name)
{
    return std::make_shared<MaterialInstance>(name, m_self.lock());
}

Parameter* Material::FindParameter(const std::string& name)
{
    const int index = FindParameterIndex(name);
    return index < 0 ? nullptr : &m_parameters[static_cast<size_t>(index)];
}

int Material::FindParameterIndex(const std::string& name) const
{
    const auto found = m_index.find(name);
    return found == m_index.end() ? -1 : found->second;
}

void Material::LoadFromXml(const pugi::xml_node& material)
{
    for (pugi::xml_node element : material.children("parameter"))
    {
        const std::string name = element.attribute("name").as_string("");
        const bool global = element.attribute("global").as_bool(false);
        Parameter* parameter = FindParameter(name);
        if (!parameter)
            continue;
        parameter->Parse(element, m_defaults.data(), m_defaults.size());
        if (global)
            MaterialLibrary::GetInstance().RegisterGlobal(name, *parameter);
    }
}

MaterialInstance::MaterialInstance(const std::string& name, MaterialPtr material)
    : m_name(name), m_material(std::move(material))
{
    // An instance starts from the material's defaults (the values of its description).
    if (m_material)
        m_values = m_material->GetDefaultValues();
}

void MaterialInstance::Apply()
{
    Shader* shader = m_material->GetShader();
    if (shader)
        shader->Use();
    const uint32_t* globals = MaterialLibrary::GetInstance().GetGlobalValues();
    for (size_t i = 0; i < m_material->GetParameterCount(); ++i)
        m_material->GetParameter(static_cast<int>(i))->Upload(m_values.data(), globals);
    for (size_t unit = 0; unit < m_textures.size(); ++unit)
        if (m_textures[unit])
            m_textures[unit]->Bind(static_cast<int>(unit));
}

void MaterialInstance::Unbind()
{
    for (const TexturePtr& texture : m_textures)
        if (texture)
            texture->Unbind();
}

int MaterialInstance::FindParameterIndex(const std::string& name) const
{
    return m_material->FindParameterIndex(name);
}

void MaterialInstance::SetVec3(const std::string& name, const glm::vec3& value)
{
    if (const Parameter* parameter = m_material->FindParameter(name))
        parameter->SetVec3(m_values.data(), value);
}

MaterialLibrary::MaterialLibrary() : m_globalValues(1, 0)
{
}

MaterialLibrary& MaterialLibrary::GetInstance()
{
    static MaterialLibrary* s_instance = new MaterialLibrary();
    return *s_instance;
}

MaterialPtr MaterialLibrary::CreateMaterial(const std::string& name, Shader* shader)
{
    return Material::Create(name, shader);
}

MaterialPtr MaterialLibrary::LoadMaterial(const pugi::xml_node& element)
{
    const std::string name = element.attribute("name").as_string("");
    const pugi::xml_node shaderElement = element.child("shader");
    Shader* shader = ShaderCache::GetInstance().GetProgram(shaderElement.attribute("fs").as_string(""),
                                                           shaderElement.attribute("vs").as_string(""), "");
    MaterialPtr material = Material::Create(name, shader);
    material->LoadFromXml(element);
    return material;
}

void MaterialLibrary::RegisterGlobal(const std::string& name, Parameter& parameter)
{
    const auto found = m_globalIndex.find(name);
    if (found != m_globalIndex.end())
    {
        // Shared slots, but this program's own uniform location: programs number
        // their uniforms independently.
        const Parameter& registered = m_globals[found->second];
        const Shader::UniformInfo own{parameter.GetLocation(), registered.GetType(), registered.GetCount()};
        parameter = Parameter(own, registered.GetOffset(), true);
        return;
    }
    const uint32_t offset = m_registeredSlots;
    m_registeredSlots += parameter.GetSlotCount();
    m_globalValues.resize(m_globalValues.size() + parameter.GetSlotCount(), 0);
    parameter.SetOffset(offset, true);
    m_globalIndex[name] = m_globals.size();
    m_globals.push_back(parameter);
}

Parameter* MaterialLibrary::FindGlobal(const std::string& name)
{
    const auto found = m_globalIndex.find(name);
    return found == m_globalIndex.end() ? nullptr : &m_globals[found->second];
}
} // namespace TQ
