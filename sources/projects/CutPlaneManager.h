#pragma once

#include "projects/IProjectManager.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <utility>
#include <vector>

// The display colours of a project's cut planes, in cut-plane order, and the two
// per-hand flags of the cut-plane tool.
class CutPlaneManager : public IProjectManager
{
public:
    static constexpr int kColorCount = 10;

    CutPlaneManager();

    std::pair<uint8_t, uint8_t> GetActiveHands() const { return {m_hand0, m_hand1}; }
    // Low byte hand 0, high byte hand 1.
    void SetActiveHands(uint16_t hands);
    // RGBA 0..255; an index outside the list gives transparent black.
    glm::vec4 GetColor(int index) const;
    // The colour of a deleted plane goes last, for the next new plane.
    void MoveColorToBack(int index);
    // Replaces the colours with a stored non-empty list; throws on a truncated one.
    void LoadColorList(ProjectIO::DBAccessor& db);
    const std::vector<glm::vec4>& GetColors() const { return m_colors; }

    void InjectDB(ProjectIO::DBAccessor& db) override { LoadColorList(db); }
    void Update(float, GeometryRenderer&, BaseProject&) override {}

private:
    uint8_t m_hand0 = 1;
    uint8_t m_hand1 = 1;
    std::vector<glm::vec4> m_colors;
};
