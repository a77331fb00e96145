#pragma once

#include "tqframework/tqgui/GUIElement.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <vector>

// Draws up to four channels of an intensity histogram through its material's shader.
class GUIHistogram : public GUIElement
{
public:
    GUIHistogram() : m_bins(256, glm::vec4(0.0f)) {}
    void Draw(const glm::mat4& viewProjection, bool withChildren) override;

    void SetHistogram(const std::vector<glm::vec4>& bins) { m_bins = bins; }
    void SetData(const std::vector<glm::vec4>& bins) { SetHistogram(bins); }
    void SetColorMatrix(const glm::mat4& matrix) { m_colorMatrix = matrix; }
    void SetThresholds(const glm::vec2& thresholds) { m_thresholds = thresholds; }
    const std::vector<glm::vec4>& GetHistogram() const { return m_bins; }

private:
    std::vector<glm::vec4> m_bins;
    glm::mat4 m_colorMatrix{1.0f};
    glm::vec2 m_thresholds{0.0f, 1.0f};
};
