#include "presentations/PresentationFileName.h"

#include "utilities/SafeFileName.h"

std::string PresentationFileName(const std::string& title)
{
    const std::string safe = SafeFileName(title);
    // SafeFileName empties "", "." and ".."; with ".zvp" after them none of them can
    // name a folder any more.
    return (safe.empty() ? title : safe) + ".zvp";
}
