#pragma once

#include "menustates/MenuState.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class GUIElement;

// The surfaces of the current project with their review grades: how many are
// reviewed, sorted by name or by status, and the choice of the one to review next.
// The grading itself is the mesh review tool's.
class MeshReviewMenuState : public MenuState
{
public:
    static constexpr float kRowHeight = 60.0f;
    // Names wider than this (in the "Large" style) are shortened below kShortWidth.
    static constexpr int kMaxNameWidth = 540;
    static constexpr int kShortWidth = 510;

    enum SortColumn : int32_t
    {
        ByName = 0,
        ByStatus = 1,
    };
    enum SortOrder : int32_t
    {
        Ascending = 0,
        Descending = 1,
    };

    explicit MeshReviewMenuState(MenuStateMachine* machine);
    ~MeshReviewMenuState() override;

    void Enter() override;
    void Update(float dt) override;
    // Leaves this menu and the one beneath it.
    void Close() override;
    uint8_t GetType() const override { return 0; }

    SortColumn GetSortColumn() const { return m_sortColumn; }
    SortOrder GetSortOrder() const { return m_sortOrder; }

    // "Unreviewed", "Good" or "Bad"; grades outside count as unreviewed.
    static const char* StatusText(int grade);
    // The name as it fits a row: a name no wider than kMaxNameWidth stays; a wider
    // one loses whole characters from its end until it is narrower than kShortWidth
    // and ends with "…".
    static std::string ShortenName(const std::string& name, const std::function<int(const std::string&)>& width);

private:
    void BindActions();
    void RebuildList();
    void Sort(SortColumn column);

    bool m_listDirty = false;
    int32_t m_nameStyle = 0;
    SortOrder m_sortOrder = Ascending;
    SortColumn m_sortColumn = ByName;
    // The review records taken at entry, with their grades as of the last rebuild.
    std::map<std::string, int> m_grades;
    std::unique_ptr<GUIElement> m_rowTemplate;
};
