#pragma once

#include <string>

// The program-data folder that holds presentations (presentation/Anatomy.zvp).
inline constexpr const char* kPresentationFolder = "presentation";

// The name a presentation of this title is written under: the title as one
// file-name component (SafeFileName: separators, drive colons, wildcards and control
// characters become '_'), then ".zvp". A title of dots alone is safe with the
// extension and stays as it is.
std::string PresentationFileName(const std::string& title);
