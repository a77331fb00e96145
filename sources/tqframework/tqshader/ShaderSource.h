#pragma once

#include <string>
#include <vector>

namespace TQ
{
// The text a shader stage is compiled from: the stored source with preprocessor
// definitions inserted after its version line. Pure text work, no GL.
struct AssembledShaderSource
{
    std::string text;
    // Lines put in front of the stored source's own lines (definitions and the
    // line-number directive), so a listing can keep the stored numbering.
    int insertedLines = 0;
};

// Parses "NAME; NAME2 = VALUE; ..." into "#define NAME VALUE" lines. Entries that
// do not follow the grammar (a name of letters and "_", an optional "=" and a value
// of letters, digits and "_") are left out and named in ignored.
std::vector<std::string> ParseShaderDefinitions(const std::string& definitions,
                                                std::vector<std::string>* ignored = nullptr);

// Length of the version part at the start of source: blank lines, blanks and
// comments, then "#version N [profile]" with its line end; 0 when there is none.
size_t FindVersionPart(const std::string& source);

AssembledShaderSource AssembleShaderSource(const std::string& definitions, const std::string& source);

// The compiler listing: every line of text as "%3d:\t%s\n", numbered from
// 1 - insertedLines.
std::string NumberedListing(const AssembledShaderSource& source);
} // namespace TQ
