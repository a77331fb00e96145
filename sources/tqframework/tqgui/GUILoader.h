#pragma once

#include <glm/vec4.hpp>

#include <map>
#include <string>

class GUIActor;
class GUIElement;

namespace pugi
{
class xml_node;
}

// Builds element trees from XML GUI documents and holds the GUI colour variables.
// Frame thread only.
class GUILoader
{
public:
    static GUILoader& GetInstance();

    // Stores the prefix of every document name and reloads the colour variables.
    void SetSearchPath(const std::string& path);
    const std::string& GetSearchPath() const { return m_searchPath; }
    // The caller owns the tree; null when the document is missing or has no "body".
    GUIElement* LoadDOC(const std::string& name);
    // Transparent black, with an error line, for an unknown name.
    glm::vec4 GetColorVariable(const std::string& name) const;
    // Takes the prototype; an earlier one of the same name is replaced.
    void RegisterActor(const std::string& name, GUIActor* prototype);
    GUIElement* BuildElement(const pugi::xml_node& element);

    // Element reader helpers, shared with tests.
    static int32_t ParseAnchorKind(const std::string& attribute);
    static int32_t ParseAnchorMode(const std::string& attribute);
    static int32_t ParseAlignment(const std::string& align0, const std::string& align1);

private:
    GUILoader();
    void LoadColorVariables();

    std::map<std::string, glm::vec4> m_colors;
    std::map<std::string, std::string> m_colorTexts;
    std::string m_searchPath;
};
