#pragma once

#include "tqframework/Texture.h"
#include "tqframework/tqmaterials/Parameter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TQ
{
class Material;
class MaterialInstance;
using MaterialPtr = std::shared_ptr<Material>;
using MaterialInstancePtr = std::shared_ptr<MaterialInstance>;

// A program with one typed parameter per active uniform, in uniform-name order,
// and the default values read from the material list.
class Material
{
public:
    Material(const std::string& name, Shader* shader);

    // Wraps a new material in its shared pointer, with the self reference set.
    static MaterialPtr Create(const std::string& name, Shader* shader);

    MaterialInstancePtr CreateInstance(const std::string& name);
    Parameter* FindParameter(const std::string& name);
    Parameter* GetParameter(int index) { return &m_parameters[static_cast<size_t>(index)]; }
    int FindParameterIndex(const std::string& name) const;
    size_t GetParameterCount() const { return m_parameters.size(); }
    // Reads the "parameter" children of a "material" element into the defaults and
    // registers those marked global with the library.
    void LoadFromXml(const pugi::xml_node& material);

    Shader* GetShader() const { return m_shader; }
    const std::string& GetName() const { return m_name; }
    const std::vector<uint32_t>& GetDefaultValues() const { return m_defaults; }
    size_t GetSlotCount() const { return m_defaults.size(); }

private:
    friend class MaterialLibrary;

    std::string m_name;
    std::weak_ptr<Material> m_self;
    std::vector<Parameter> m_parameters;
    std::vector<uint32_t> m_defaults;
    std::map<std::string, int> m_index;
    Shader* m_shader = nullptr;
};

// One drawable's values and textures for a material.
class MaterialInstance
{
public:
    MaterialInstance(const std::string& name, MaterialPtr material);

    // Makes the program current, uploads every parameter and binds texture i to unit i.
    void Apply();
    void Unbind();
    int FindParameterIndex(const std::string& name) const;
    void SetVec3(const std::string& name, const glm::vec3& value);

    Shader* GetShader() const { return m_material->GetShader(); }
    const MaterialPtr& GetMaterial() const { return m_material; }
    uint32_t* GetValues() { return m_values.data(); }
    std::vector<TexturePtr>& GetTextures() { return m_textures; }
    const std::string& GetName() const { return m_name; }

private:
    std::string m_name;
    std::vector<TexturePtr> m_textures;
    MaterialPtr m_material;
    std::vector<uint32_t> m_values;
};

// The process-wide home of the parameters all materials share.
class MaterialLibrary
{
public:
    static MaterialLibrary& GetInstance();

    MaterialPtr CreateMaterial(const std::string& name, Shader* shader);
    // Builds a material from a "material" element, its program from the shader cache.
    MaterialPtr LoadMaterial(const pugi::xml_node& material);
    // The first registration of a name places it in the global buffer; later ones
    // share it.
    void RegisterGlobal(const std::string& name, Parameter& parameter);
    Parameter* FindGlobal(const std::string& name);
    uint32_t* GetGlobalValues() { return m_globalValues.data(); }
    size_t GetGlobalSlotCount() const { return m_globalValues.size(); }

private:
    MaterialLibrary();

    std::vector<Parameter> m_globals;
    std::map<std::string, size_t> m_globalIndex;
    // Starts with one zero slot; globals take their slots from the front.
    std::vector<uint32_t> m_globalValues;
    uint32_t m_registeredSlots = 0;
};
} // namespace TQ
