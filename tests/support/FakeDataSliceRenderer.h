#pragma once

#include "foundation/voxels/octree/OctreeInterfaces.h"

#include <functional>
#include <memory>
#include <vector>

namespace ZvTest
{
// Records what a producer hands to a project's data slice renderer: per commit,
// the corners queued since the previous commit and the texture they show.
class FakeDataSliceRenderer final : public IDataSliceRenderer
{
public:
    struct Commit
    {
        std::vector<glm::vec3> corners;
        std::vector<float> values;
        std::vector<glm::ivec4> colours;
        std::shared_ptr<TQ::Texture> source;
    };

    void AddSlice(const glm::vec3& position, float value, const glm::ivec4& colour) override
    {
        m_queued.corners.push_back(position);
        m_queued.values.push_back(value);
        m_queued.colours.push_back(colour);
    }
    void SetSource(const std::shared_ptr<TQ::Texture>& texture) override { m_queued.source = texture; }
    void CommitSlices() override
    {
        commits.push_back(m_queued);
        Commit next;
        next.source = m_queued.source;
        m_queued = next;
        if (onCommit)
            onCommit();
    }

    std::vector<Commit> commits;
    // Called after each commit.
    std::function<void()> onCommit;

private:
    Commit m_queued;
};
} // namespace ZvTest
