#include "tqframework/tqgui/GUILoader.h"

#include "tqframework/logging/Logging.h"
#include "tqframework/tqfilesystem/FileSystem.h"
#include "tqframework/tqgui/GUIActorRegistry.h"
#include "tqframework/tqgui/GUIActors.h"
#include "tqframework/tqgui/GUIButton.h"
#include "tqframework/tqgui/GUICheckBox.h"
#include "tqframework/tqgui/GUIDoubleSlider.h"
#include "tqframework/tqgui/GUIDraggable.h"
#include "tqframework/tqgui/GUIDraggableWindow.h"
#include "tqframework/tqgui/GUIElement.h"
#include "tqframework/tqgui/GUIHistogram.h"
#include "tqframework/tqgui/GUILabel.h"
#include "tqframework/tqgui/GUIMultiSlider.h"
#include "tqframework/tqgui/GUIQuadMesh.h"
#include "tqframework/tqgui/GUIRadioButton.h"
#include "tqframework/tqgui/GUIScrollWindow.h"
#include "tqframework/tqgui/GUISlider.h"
#include "tqframework/tqgui/GUITimeline.h"
#include "tqframework/tqmaterials/Material.h"
#include "tqframework/tqshader/ShaderCache.h"
#include "tqframework/tqtextengine/TextEngine.h"
#include "tqframework/tqtexture/TextureManager.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
// A document's timeline length in milliseconds. Lengths past the range of the
// count are held at its ends; one that is not a number is empty.
int32_t TimelineMilliseconds(float seconds)
{
    const double milliseconds = std::trunc(double(seconds) * 1000.0);
    if (std::isnan(milliseconds))
        return 0;
    return static_cast<int32_t>(std::clamp(milliseconds, double(std::numeric_limits<int32_t>::min()),
                                           double(std::numeric_limits<int32_t>::max())));
}

// A GUI document is a small text file; anything larger is not one.
constexpr size_t kMaxDocumentBytes = 64u << 20;

// Every field between commas; an empty field at the very end is dropped.
std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true)
    {
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos)
        {
            if (start < text.size())
                parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// An integer taken modulo 256, as an unsigned byte.
float Byte(const std::string& text)
{
    return static_cast<float>(static_cast<uint8_t>(std::atoi(text.c_str())));
}

bool ReadResource(const std::string& path, std::string& text)
{
    TQ::FileHandle handle = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::Resources);
    if (!handle.Valid())
        return false;
    const size_t size = handle.GetSize();
    if (size > kMaxDocumentBytes)
    {
        LogMessage(LogError, "GUI document %s is too large (%zu bytes)", path.c_str(), size);
        return false;
    }
    text.resize(size);
    size_t got = 0;
    if (size > 0 && (!handle.Read(text.data(), size, &got) || got != size))
        return false;
    return true;
}

struct Prefix
{
    const char* text;
    int32_t kind;
};
// Longer prefixes first where one starts another's name ("cleft." and "left." do not).
const Prefix kPrefixes[] = {
    {"left.", LayoutAnchor::Left},     {"cleft.", LayoutAnchor::CLeft},   {"right.", LayoutAnchor::Right},
    {"cright.", LayoutAnchor::CRight}, {"top.", LayoutAnchor::Top},       {"ctop.", LayoutAnchor::CTop},
    {"bottom.", LayoutAnchor::Bottom}, {"cbottom.", LayoutAnchor::CBottom}, {"height.", LayoutAnchor::Height},
    {"width.", LayoutAnchor::Width},   {"constAspect.", LayoutAnchor::ConstAspect},
};

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}
} // namespace

GUILoader::GUILoader()
{
    // The load-time registrar lives with the application core; a program built
    // without the core registers the actors here, so that the documents' actor
    // names resolve in every program.
    if (!GUIActorRegistry::GetInstance().Find("SlidingButton"))
        RegisterGUIActors();
}

GUILoader& GUILoader::GetInstance()
{
    static GUILoader s_instance;
    return s_instance;
}

void GUILoader::SetSearchPath(const std::string& path)
{
    m_searchPath = path;
    LoadColorVariables();
}

void GUILoader::LoadColorVariables()
{
    m_colors.clear();
    m_colorTexts.clear();
    std::string text;
    if (!ReadResource(m_searchPath + "_ColorVariables.xml", text))
        return;
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size()))
    {
        LogMessage(LogError, "_ColorVariables.xml is not valid XML");
        return;
    }
    pugi::xml_node root = document.first_child();
    for (pugi::xml_node color = root.first_child(); color; color = color.next_sibling("color"))
    {
        const std::string name = color.attribute("name").as_string();
        const std::string value = color.attribute("value").as_string();
        const std::vector<std::string> parts = SplitCommas(value);
        glm::vec4 rgba(0.0f);
        bool valid = parts.size() >= 4;
        for (size_t i = 0; valid && i < 4; ++i)
        {
            const std::string part = Trim(parts[i]);
            char* end = nullptr;
            const float number = std::strtof(part.c_str(), &end);
            valid = !part.empty() && end && *end == '\0';
            rgba[static_cast<int>(i)] = number / 255.0f;
        }
        if (!valid)
        {
            LogMessage(LogError, "Color variable %s has no four numbers: \"%s\"", name.c_str(), value.c_str());
            continue;
        }
        m_colors[name] = rgba;
        m_colorTexts[name] = value;
    }
}

glm::vec4 GUILoader::GetColorVariable(const std::string& name) const
{
    const auto found = m_colors.find(name);
    if (found != m_colors.end())
        return found->second;
    LogMessage(LogError, "%s", ("Unknown color variable " + name + " requested.").c_str());
    LogSourceLocation(__FILE__, __LINE__);
    return glm::vec4(0.0f);
}

void GUILoader::RegisterActor(const std::string& name, GUIActor* prototype)
{
    GUIActorRegistry::GetInstance().Register(name, std::unique_ptr<GUIActor>(prototype));
}

int32_t GUILoader::ParseAnchorKind(const std::string& attribute)
{
    for (const Prefix& prefix : kPrefixes)
        if (StartsWith(attribute, prefix.text))
            return prefix.kind;
    return LayoutAnchor::None;
}

int32_t GUILoader::ParseAnchorMode(const std::string& attribute)
{
    const size_t dot = attribute.find('.');
    const std::string mode = dot == std::string::npos ? std::string() : attribute.substr(dot + 1);
    if (mode == "rel")
        return LayoutAnchor::Rel;
    if (mode == "pt")
        return LayoutAnchor::Pt;
    return LayoutAnchor::Abs;
}

int32_t GUILoader::ParseAlignment(const std::string& align0, const std::string& align1)
{
    auto flag = [](const std::string& word) -> int32_t {
        if (word == "TOP") return TextEngine::TOP;
        if (word == "BOTTOM") return TextEngine::BOTTOM;
        if (word == "VCENTER") return TextEngine::VCENTER;
        if (word == "LEFT") return TextEngine::LEFT;
        if (word == "RIGHT") return TextEngine::RIGHT;
        if (word == "HCENTER") return TextEngine::HCENTER;
        return 0;
    };
    int32_t flags = TextEngine::RIGHT | TextEngine::BOTTOM;
    if (const int32_t first = flag(align0))
        flags = first;
    flags |= flag(align1);
    return flags;
}

GUIElement* GUILoader::LoadDOC(const std::string& name)
{
    LogMessage(LogInfo, "GUILoader::LoadDOC Reading GUI xml file: %s", name.c_str());
    LogMessage(LogInfo, "Reading SchemeFile: %s", name.c_str());
    std::string text;
    if (!ReadResource(m_searchPath + name, text))
    {
        LogMessage(LogError, "Missing file: %s", name.c_str());
        LogSourceLocation(__FILE__, __LINE__);
        return nullptr;
    }
    pugi::xml_document document;
    document.load_buffer(text.data(), text.size());
    pugi::xml_node body = document.child("body");
    if (!body)
    {
        LogMessage(LogError, "No root node in document!");
        LogSourceLocation(__FILE__, __LINE__);
        return nullptr;
    }
    GUIElement* root = BuildElement(body);
    for (int32_t kind : {LayoutAnchor::Top, LayoutAnchor::Left, LayoutAnchor::Right, LayoutAnchor::Bottom})
        root->AddLayoutAnchor(kind, LayoutAnchor::Abs, 0.0f);
    return root;
}

GUIElement* GUILoader::BuildElement(const pugi::xml_node& e)
{
    const std::string name = e.attribute("name").as_string();
    const std::string cls = e.attribute("class").as_string();

    // The proxy, built only for classes that draw a quad.
    static const char* const kQuadClasses[] = {
        "Static", "Button", "CheckBox", "Draggable", "DraggableWindow", "RadioButton", "Histogram", "Timeline",
        "Slider", "ScrubbingSlider", "DoubleSlider", "DoubleScrubbingSlider", "MultiSlider", "MultiScrubbingSlider",
        "ScrollWindow", "ScrollWindowNoDrag"};
    bool quadClass = false;
    for (const char* c : kQuadClasses)
        quadClass = quadClass || cls == c;

    RenderProxy proxy;
    if (pugi::xml_node x = e.child("proxy"); x && quadClass)
    {
        const std::string shader = x.attribute("shader").as_string();
        const std::string radius = x.attribute("radius").as_string();
        const std::string uv0 = x.attribute("uv0").as_string("0,0");
        const std::string uvt = x.attribute("uvt").as_string("1,1");
        std::string color = x.attribute("color").as_string();
        if (!color.empty() && color[0] == '$')
        {
            const std::string variable = color.substr(1);
            const auto found = m_colorTexts.find(variable);
            if (found != m_colorTexts.end())
                color = found->second;
            else
            {
                LogMessage(LogError, "%s",
                           ("Unknown color variable " + variable + " found while parsing GUI XML.").c_str());
                LogSourceLocation(__FILE__, __LINE__);
                color = variable;
            }
        }
        proxy.SetMesh(GUIQuadMesh::Create());
        TQ::Shader* program = ShaderCache::GetInstance().GetProgram(shader + ".fs", shader + ".vs", "");
        TQ::MaterialPtr material = TQ::MaterialLibrary::GetInstance().CreateMaterial(name, program);
        if (material)
        {
            TQ::MaterialInstancePtr instance = material->CreateInstance(name);
            proxy.SetMaterialInstance(instance);
            for (const char* slot : {"texture0", "texture1", "texture2", "texture3"})
            {
                const std::string texture = x.attribute(slot).as_string();
                if (texture.empty())
                    continue;
                if (TQ::TexturePtr loaded = TextureManager::GetInstance().GetTexture(texture, false))
                    instance->GetTextures().push_back(loaded);
            }
        }
        if (!radius.empty())
            proxy.SetRadius(static_cast<float>(std::atof(radius.c_str())));
        if (const std::vector<std::string> parts = SplitCommas(color); parts.size() == 4)
            proxy.SetColor(glm::vec4(Byte(parts[0]), Byte(parts[1]), Byte(parts[2]), Byte(parts[3])) / 255.0f);
        if (const std::vector<std::string> parts = SplitCommas(uv0); parts.size() == 2)
            proxy.SetUvOffset(glm::vec2(Byte(parts[0]), Byte(parts[1])));
        if (const std::vector<std::string> parts = SplitCommas(uvt); parts.size() == 2)
            proxy.SetUvScale(glm::vec2(Byte(parts[0]), Byte(parts[1])));
    }

    std::vector<LayoutAnchor> anchors;
    for (pugi::xml_attribute attribute : e.child("position").attributes())
    {
        const std::string attributeName = attribute.name();
        anchors.push_back({ParseAnchorKind(attributeName), ParseAnchorMode(attributeName), attribute.as_float(0.0f)});
    }

    const std::string action = e.attribute("action").as_string();
    const std::string argument = e.attribute("argument").as_string();
    const float seconds = e.attribute("seconds").as_float(10.0f);
    GUIActor* actor = nullptr;
    if (pugi::xml_attribute actorName = e.attribute("actor"))
        actor = GUIActorRegistry::GetInstance().CreateActor(actorName.as_string()).release();
    auto floatAttribute = [&](const char* attribute, float fallback) { return e.attribute(attribute).as_float(fallback); };

    GUIElement* element = nullptr;
    bool setProxy = true;
    if (cls == "Label")
    {
        auto* label = new GUILabel();
        label->SetTextAndSize(e.attribute("text").as_string(),
                              TextEngine::GetInstance().GetFontStyleIndex(e.attribute("font").as_string()), true);
        label->SetAlignment(ParseAlignment(e.attribute("align0").as_string(), e.attribute("align1").as_string()));
        element = label;
        setProxy = false;
    }
    else if (cls == "Button")
    {
        auto* button = new GUIButton();
        button->SetAction(action);
        button->SetArgument(argument);
        element = button;
    }
    else if (cls == "CheckBox")
    {
        auto* box = new GUICheckBox();
        box->SetAction(action);
        box->SetArgument(argument);
        element = box;
    }
    else if (cls == "Draggable")
    {
        auto* draggable = new GUIDraggable();
        draggable->SetAction(action);
        element = draggable;
    }
    else if (cls == "DraggableWindow")
    {
        auto* window = new GUIDraggableWindow();
        window->SetAction(action);
        window->SetArgument(argument);
        element = window;
    }
    else if (cls == "RadioButton")
        element = new GUIRadioButton(action, name);
    else if (cls == "Histogram")
        element = new GUIHistogram();
    else if (cls == "Timeline")
    {
        auto* timeline = new GUITimeline();
        element = timeline;
    }
    else if (cls == "Slider" || cls == "ScrubbingSlider")
    {
        GUISlider* slider = cls == "Slider" ? new GUISlider() : new GUIScrubbingSlider();
        slider->SetRange(floatAttribute("min", 0.0f), floatAttribute("max", 0.0f));
        slider->SetIncrement(floatAttribute("increment", -1.0f));
        slider->SetAction(action);
        slider->SetArgument(argument);
        element = slider;
    }
    else if (cls == "DoubleSlider" || cls == "DoubleScrubbingSlider")
    {
        GUIDoubleSlider* slider = cls == "DoubleSlider" ? new GUIDoubleSlider() : new GUIDoubleScrubbingSlider();
        slider->SetRange(floatAttribute("min", 0.0f), floatAttribute("max", 0.0f));
        slider->SetMinIncrement(floatAttribute("minIncrement", -1.0f));
        slider->SetMinDecrement(floatAttribute("minDecrement", -1.0f));
        slider->SetMaxIncrement(floatAttribute("maxIncrement", -1.0f));
        slider->SetMaxDecrement(floatAttribute("maxDecrement", -1.0f));
        slider->SetAction(action);
        slider->SetArgument(argument);
        element = slider;
    }
    else if (cls == "MultiSlider" || cls == "MultiScrubbingSlider")
    {
        GUIMultiSlider* slider = cls == "MultiSlider" ? new GUIMultiSlider() : new GUIMultiScrubbingSlider();
        slider->SetRange(floatAttribute("min", 0.0f), floatAttribute("max", 0.0f));
        slider->SetIncrement(floatAttribute("increment", -1.0f));
        slider->SetAction(action);
        slider->SetArgument(argument);
        element = slider;
    }
    else if (cls == "ScrollWindow" || cls == "ScrollWindowNoDrag")
    {
        GUIScrollWindow* window = cls == "ScrollWindow" ? new GUIScrollWindow() : new GUIScrollWindowNoDrag();
        window->SetScrollingLength(floatAttribute("internalLengthPt", 0.0f));
        const std::string direction = e.attribute("direction").as_string();
        if (direction == "horizontal")
            window->SetHorizontal();
        else if (direction == "vertical")
            window->SetVertical();
        element = window;
    }
    else
    {
        element = new GUIElement();
        setProxy = cls == "Static";
    }

    if (auto* radio = dynamic_cast<GUIRadioButton*>(element))
    {
        // The radio button's constructor gave it its name and the default actor.
        delete actor;
        (void)radio;
    }
    else
        element->SetNameAndActor(name, actor);
    if (setProxy)
        element->SetProxy(proxy);
    if (auto* box = dynamic_cast<GUICheckBox*>(element))
        box->SetChecked(e.attribute("checked").as_bool(false));
    if (auto* timeline = dynamic_cast<GUITimeline*>(element))
    {
        for (const LayoutAnchor& anchor : anchors)
        {
            if (anchor.kind == LayoutAnchor::Width)
            {
                timeline->SetBaseWidth(anchor.value);
                break;
            }
        }
        timeline->SetLength(TimelineMilliseconds(seconds));
    }

    for (const LayoutAnchor& anchor : anchors)
        element->AddLayoutAnchor(anchor.kind, anchor.mode, anchor.value);
    for (pugi::xml_node child : e.children("element"))
        if (GUIElement* built = BuildElement(child))
            element->AddChild(built);
    return element;
}
