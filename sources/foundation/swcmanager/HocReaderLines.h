#pragma once

#include <array>
#include <optional>
#include <string>

// The four kinds of line that the hoc reader recognises. The reader is not an
// interpreter: it looks for these shapes anywhere in a line (the leftmost match
// counts) and ignores everything else. The matchers run in time linear in the
// line's length, so a long line in a damaged file cannot exhaust the stack.
// White space is space, TAB, CR, LF, vertical tab and form feed.
namespace HocReaderLines
{
// "<identifier><any character but CR or LF>append": the run of ASCII letters,
// digits and "_", the name of a SectionList ("basal_dendrite.append()" gives
// "basal_dendrite").
std::optional<std::string> MatchTypeName(const std::string& line);

// "connect<ws>sections[<digits>](<digits>),<ws>sections[<digits>](<digits>)": the
// digits of the second section named, the parent of the first.
std::optional<std::string> MatchConnectParent(const std::string& line);

// True when the line, after its leading white space, begins with "sections[".
bool OpensSection(const std::string& line);

// "sections[<digits>]<ws>": the digits, the section's number.
std::optional<std::string> MatchSectionNumber(const std::string& line);

// True when the first character after the leading white space is "}".
bool ClosesSection(const std::string& line);

// Four runs of "-", digits and "." (each with an optional exponent such as
// "e-05") separated by "," and one white-space character each: x, y, z and the
// diameter of a point, as written.
std::optional<std::array<std::string, 4>> MatchPoint(const std::string& line);
} // namespace HocReaderLines
