#include "menustates/densevoxelactionmenustate/RenderModeBoxes.h"

RenderModeBoxes DecideRenderModeBoxes(const std::string& renderName, const std::vector<std::string>& enabledOptions)
{
    bool average = true;
    for (const std::string& option : enabledOptions)
        if (option == "MAXPROJECTION" || option == "EMISSION")
            average = false;
    RenderModeBoxes boxes;
    boxes.surface = renderName == "Surface";
    // The slice render has no box of its own: no box claims it.
    boxes.average = average && !boxes.surface && renderName != "Slice";
    return boxes;
}
