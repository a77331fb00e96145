#include "vrselector/VRSelectorCaption.h"

#include <algorithm>
#include <cmath>

namespace VRSelectorCaption
{
const char* StyleForArea(double squarePoints)
{
    if (squarePoints > 1200000.0)
        return "Heading2";
    if (squarePoints < 150000.0)
        return "Small";
    if (squarePoints < 250000.0)
        return "Regular";
    if (squarePoints < 1000000.0)
        return "Medium";
    return "Large";
}

int Alpha(float fadeSeconds)
{
    const float alpha = 200.0f - 150.0f * std::sqrt(std::max(fadeSeconds, 0.0f));
    return alpha < 1.0f ? 0 : static_cast<int>(alpha);
}

std::string Text(const std::string& projectName, const std::string& citation)
{
    std::string text = "<b>" + projectName + "</b>";
    const char* blanks = " \t\r\n";
    const size_t first = citation.find_first_not_of(blanks);
    if (first != std::string::npos)
        text += "<n>" + citation;
    return text;
}

glm::vec2 PanelPoint(double x, double y, int windowWidth, int windowHeight)
{
    if (windowHeight <= 0)
        return glm::vec2(0.0f);
    const double height = windowHeight;
    return glm::vec2(static_cast<float>((2.0 * x - windowWidth) / height), static_cast<float>(1.0 - 2.0 * y / height));
}
} // namespace VRSelectorCaption
