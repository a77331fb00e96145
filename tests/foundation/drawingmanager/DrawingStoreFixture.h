#pragma once

#include "foundation/drawingmanager/DrawingManager.h"
#include "projects/IProjectHost.h"
#include "statesync/WorldState.h"
#include "support/StoreDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZvTest
{
// Every node the store hands to the session.
struct DrawingSharing : IProjectSharing
{
    void UpdateDrawingPoints(const StateSync::DrawingNodeRecord& node) override
    {
        sent.push_back(DrawingNode::FromRecord(node));
    }
    std::vector<DrawingNode> sent;
};

// The application around the store: a session's state, a world state and whether a
// project is current (any non-null project will do).
struct DrawingHost : IProjectHost
{
    bool HasGraphics() const override { return graphics; }
    IProjectSharing* GetSharing() override { return &sharing; }
    StateSync::WorldState* GetWorldState() override { return &world; }
    bool IsClientActive() const override { return clientState == 2 || clientState == 3; }
    int GetClientState() const override { return clientState; }
    int GetClientUserId() const override { return userId; }
    uint32_t GetClientSlots() const override { return slots; }
    int GetNarrationState() const override { return narrationState; }
    BaseProject* GetToolProject() override { return current; }

    bool graphics = false;
    DrawingSharing sharing;
    StateSync::WorldState world;
    int clientState = 0;
    int userId = -1;
    uint32_t slots = 0;
    int narrationState = 0;
    BaseProject* current = nullptr;
};

inline DrawingNode Node(glm::vec3 position, uint16_t strokeId = 0, int32_t command = DrawingNode::Add)
{
    DrawingNode node;
    node.position = position;
    node.orientation = {0.0f, 0.0f, 1.0f};
    node.color = {255.0f, 0.0f, 15.0f};
    node.size = 0.1f;
    node.strokeId = strokeId;
    node.command = command;
    node.brushType = 1;
    return node;
}

// A stroke of n nodes along x starting at x0.
inline DrawingManager::Stroke Line(float x0, int n = 2)
{
    DrawingManager::Stroke stroke;
    for (int i = 0; i < n; ++i)
        stroke.push_back(Node({x0 + float(i), 0.0f, 0.0f}));
    return stroke;
}

// The database and a store in a host, not yet given the database.
struct DrawingStoreFixture : StoreDatabase
{
    DrawingHost host;
    DrawingManager store{&host};

    std::vector<float> FirstX(const DrawingManager::StrokeList& strokes) const
    {
        std::vector<float> xs;
        for (const DrawingManager::Stroke& stroke : strokes)
            xs.push_back(stroke.empty() ? -1.0f : stroke.front().position.x);
        return xs;
    }

    // What a fresh store reads from the database.
    std::vector<float> Stored()
    {
        DrawingHost other;
        DrawingManager reader(&other);
        reader.InjectDB(db);
        return FirstX(reader.GetLocalStrokes());
    }
};
} // namespace ZvTest

#include "projects/BaseProject.h"
#include "projects/UserCoordinateFrameTransformation.h"

#include <memory>

namespace ZvTest
{
// A project with a placement of its own, for the store's per-frame batches.
class DrawingProject : public BaseProject
{
public:
    DrawingProject() : BaseProject(nullptr, false)
    {
        SetTransformation(std::make_unique<UserCoordinateFrameTransformation>());
    }
    ~DrawingProject() override { StopRefill(); }
    Type GetType() const override { return Voxel; }
    void OnNonUIRender(unsigned, bool, const TQ::Camera*) override {}
};
} // namespace ZvTest
