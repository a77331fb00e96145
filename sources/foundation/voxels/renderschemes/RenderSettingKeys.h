#pragma once

#include <string>

// The names under which a project's metadata database keeps the render settings of
// one shader preset. Preset 0 is the project's own; a preset p above 0 appends p to
// every name ("activeRenderer2", "renders2::...").
std::string RenderPresetSuffix(int preset);
// The prefix of one render mode's sliders: "renders", the preset suffix, "::", the
// render's name and "::"; the uniform's name follows it.
std::string RenderSliderPrefix(int preset, const std::string& render);
