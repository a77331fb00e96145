#pragma once

#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/renderschemes/RenderParameter.h"
#include "foundation/voxels/renderschemes/TransferFunction.h"
#include "tqframework/Texture.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class FBO;
namespace TQ
{
class Shader;
}
namespace Json
{
class Value;
}
namespace ProjectIO
{
class Project;
}

// What switching a channel's brightness tells the rest of the application: the
// session peers get the render's sliders (unless a recording is playing back) and
// the current project recomputes its channel statistics.
class RenderSliderSharing
{
public:
    virtual ~RenderSliderSharing() = default;
    virtual bool IsPlayingBack() const = 0;
    virtual bool IsCurrentProjectAttached() const = 0;
    // The render's sliders as JSON text, for the current or the attached project.
    virtual void ShareShaderUniforms(const std::string& json, bool attached) = 0;
    virtual void RecomputeChannelStatistics() = 0;
};

// The render state of one volume project: its own copy of the render modes read
// from the scheme file, the current mode, the colour-map palette and the transfer
// function. The scheme file is read once into a process-wide registry that every
// new RenderSchemes copies. Everything runs on the thread that owns the GL context.
class RenderSchemes
{
public:
    // One render mode: its shaders, sliders, options and the option rules, with one
    // compiled program per allowed option combination.
    class Render
    {
    public:
        using Parameter = RenderParameter<float>;
        using Vec2Parameter = RenderParameter<glm::vec2>;
        using Vec3Parameter = RenderParameter<glm::vec3>;
        using Vec4Parameter = RenderParameter<glm::vec4>;

        struct Option
        {
            std::string name;
            std::string text;
            std::string icon;
            // This option's part of the variant suffix.
            std::string defines;
            std::string hideif;
            std::string addDivider;
        };

        // Forbids or forces options while the condition option is on.
        struct Rule
        {
            std::string condition;
            std::vector<std::string> activated;
            std::vector<std::string> deactivated;
        };

        struct Variant
        {
            // Exactly the options that are on in this variant.
            std::map<std::string, Option> options;
            // Copies of a render share the programs. A program is compiled the
            // first time it is asked for (GetVariantShader), not when the scheme
            // file is read: a session uses a few of the hundreds of variants.
            std::shared_ptr<TQ::Shader> shader;
            // The stage files, below "shaders/DVR/".
            std::string vertexFile;
            std::string fragmentFile;
        };

        // The option combinations that get a variant, in generation order, each
        // with its options (as chosen) and its fragment-file suffix. Looking up
        // rules leaves an empty rule under every option name that had none.
        static std::vector<std::pair<std::vector<Option>, std::string>> EnumerateVariants(
            const std::string& defaultDefines, const std::vector<Option>& options, std::map<std::string, Rule>& rules);

        Render();
        Render(const std::string& name, const std::string& fshader, const std::string& vshader,
               const std::string& defaultDefines);

        // Lists the variants anew from the render's options followed by the extra
        // ones; each is compiled when it is first used.
        void Reload(const std::vector<Option>& extraOptions);
        void SetOptionsAndRules(const std::vector<Option>& options, const std::map<std::string, Rule>& rules);

        std::string GetName() const { return name; }
        std::vector<Option>& GetOptions() { return options; }
        std::vector<Parameter>& GetFloatVect() { return floatParameters; }
        std::vector<Vec2Parameter>& GetVect2() { return vec2Parameters; }
        std::vector<Vec3Parameter>& GetVect3() { return vec3Parameters; }
        std::vector<Vec4Parameter>& GetVect4() { return vec4Parameters; }
        const std::vector<Variant>& GetVariants() const { return variants; }
        const std::map<std::string, Rule>& GetRules() const { return rules; }
        const std::string& GetFragmentShaderName() const { return fshader; }
        const std::string& GetVertexShaderName() const { return vshader; }
        const std::string& GetDefaultDefines() const { return defaultDefines; }

        Parameter* FindFloatParameter(const std::string& parameterName);
        Vec2Parameter* FindVec2Parameter(const std::string& parameterName);
        Vec3Parameter* FindVec3Parameter(const std::string& parameterName);
        Vec4Parameter* FindVec4Parameter(const std::string& parameterName);

        int GetActiveVariant() const { return activeVariant; }
        // The active variant's program, compiled on first use; null while the
        // render has no variants.
        TQ::Shader* GetShader() const;
        // Variant i's program, compiled on first use; null outside the variants.
        TQ::Shader* GetVariantShader(size_t i) const;
        void SetActiveVariant(int n);
        // Marks the parameters whose uniforms the active program has.
        void ActivateVariant();
        void ResetParametersStatus();
        void SetParametersStatusIfName(const char* uniform, int type);
        bool IsOptionEnabled(const std::string& optionName) const;
        void EnableOption(const std::string& optionName, bool enable, bool applyRules);
        // Uses the active program and uploads every slider it has.
        void Apply();

        glm::vec2 GetNativeThreshold(int channel, bool multiChannel);
        std::pair<glm::vec4, glm::vec4> GetNativeThresholds(int channelCount);

        glm::vec4 GetSliderValues() const { return sliderValues; }
        void SetSliderValue(int i, float v);
        void SaveSliderValue(int channel);
        // sharing may be null (nothing to tell).
        void ToggleIntensityByChannel(int channel, bool on, RenderSliderSharing* sharing);
        void ToggleThresholdByChannel(int channel, bool on);

        // The sliders as a JSON object: uniform -> text.
        Json::Value Serialize() const;
        void Deserialize(const Json::Value& sliders);
        // The sliders as texts of "%.5f" components: uniform -> text.
        std::map<std::string, std::string> ToMap() const;

    private:
        friend class RenderSchemes;
        friend class RenderSchemeFile;

        // The option names of the active variant; empty without variants.
        std::set<std::string> ActiveOptionNames() const;
        // Fills the per-channel brightness slider's value; false when it is missing.
        bool SetChannelBrightness(int channel, bool fromMemory, float value);

        std::vector<Variant> variants;
        int activeVariant = 0;
        std::string name;
        std::string defaultDefines;
        std::vector<Option> options;
        std::map<std::string, Rule> rules;
        std::string fshader;
        std::string vshader;
        std::vector<Parameter> floatParameters;
        std::vector<Vec2Parameter> vec2Parameters;
        std::vector<Vec3Parameter> vec3Parameters;
        std::vector<Vec4Parameter> vec4Parameters;
        glm::vec4 sliderValues{0.0f};
        glm::vec4 thresholdHighValues{0.0f};
        glm::vec4 thresholdLowValues{0.0f};
    };

    // The palette ID that selects the transfer function.
    static const std::string k_transferFunctionPaletteID;

    // The registry filled from the scheme file.
    static std::vector<Render>& SchemeRenders();
    static std::map<std::string, TQ::TexturePtr>& SchemePaletteTextures();
    static std::map<int, std::string>& SchemePaletteIds();
    // The name each palette is shown with, by its key: "Colour map N" for the built-in
    // maps, the file's name for a user's PNG map.
    static std::map<std::string, std::string>& SchemePaletteNames();
    static std::map<std::string, Raster>& SchemePaletteRasters();

    // Reads the scheme file, compiles every render's variants and loads the
    // built-in and the user's PNG colour maps. Failures are logged.
    static void OpenSchemeFile(const char* path);
    // Releases the palette textures while the GL context still exists.
    static void Free();

    // Copies the registry; needs a current GL context.
    RenderSchemes();
    RenderSchemes(const RenderSchemes& other);
    RenderSchemes& operator=(const RenderSchemes& other);
    ~RenderSchemes();

    int GetCurrentRenderID() const { return currentRenderID; }
    void SetCurrentRenderID(int id) { currentRenderID = id; }
    Render& GetCurrentRender();
    Render& GetRender(int i);
    int GetRenderCount() const { return static_cast<int>(renders.size()); }
    Render& GetSliceRender();
    void ActivateRender(int index, bool direct = false);
    void IncreaseCurrentRender();
    void DecreaseCurrentRender();
    void ApplyCurrentRender();
    TransferFunction* GetTransferFunction() { return &transferFunction; }

    void ApplyCurrentPalette();
    void AddPalette(const std::string& paletteName, Raster& paletteRaster);
    void SetCurrentPalette(int id);
    void SetCurrentPalette(std::string key);
    void NextPalette();
    void PreviousePalette();
    TQ::TexturePtr GetCurrentPalette();
    std::string GetCurrentPaletteID() const { return currentPaletteID; }
    int GetCurrentPaletteIDint() const;
    bool HasPalette(const std::string& key) const { return paletteTextures.count(key) != 0; }
    Raster GetRaster() const { return raster; }

    // False when a setting could not be written.
    bool SaveShaderSettings(ProjectIO::Project& project, int preset = 0);
    void LoadShaderSettings(ProjectIO::Project& project, int preset = 0);
    Json::Value Serialize() const;
    // Also takes a JSON string holding the document as text.
    void Deserialize(Json::Value value);

private:
    // Makes raster an RGBA8 copy of the current palette's texture; a missing or
    // null texture leaves raster as it was.
    void ReadBackCurrentPalette();
    bool IsValidRender(int index) const { return index >= 0 && index < static_cast<int>(renders.size()); }

    int currentRenderID = 0;
    std::string currentPaletteID;
    Raster raster;
    std::string customPaletteID;
    std::vector<Render> renders;
    std::map<std::string, TQ::TexturePtr> paletteTextures;
    std::map<std::string, Raster> paletteRasters;
    std::map<int, std::string> paletteIds;
    TransferFunction transferFunction;
    // Owns the texture of the palette added at run time; copies share it.
    std::shared_ptr<FBO> paletteFBO;
};
