#pragma once

#include <string>

class GUIElement;

// Pictures on panel elements. Both act only on an element loaded with a material
// (a document read while a GL context is current); any other has nothing to show
// a texture with and is left alone.

// Shows the named texture as the element's first texture.
void SetElementTexture(GUIElement* element, const std::string& name);
// Gives the element a material of its own that shows the named icon (the tool
// buttons of the tool lists).
void SetIconMaterial(GUIElement* element, const std::string& icon);
