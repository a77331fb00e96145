#include "projects/TransformationPlacement.h"
#include "projects/UserCoordinateFrameTransformation.h"

#include "configsettings/ConfigManager.h"
#include "foundation/swcmanager/SWCManager.h"
#include "foundation/swcmanager/SWCRecords.h"
#include "support/GlmExpect.h"
#include "support/MetadataDatabase.h"
#include "support/TempDir.h"
#include "tqframework/camera/Camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using ZvTest::ExpectNear;

namespace
{
// The teleport of the skeleton proofreading through a project's own placement:
// scaled, turned, non-cubic and placed at a position.
TEST(TransformationPlacement, TeleportPutsTheOpenBranchInFrontOfTheUser)
{
    ConfigManager::SetBoolVariable(SWCManager::kProofreadingSetting, true);
    ZvTest::TempDir dir;
    ProjectIO::DBAccessor db;
    ZvTest::OpenMetadataDatabase(db, dir / "db");
    // The end 0, the branch point 1 and its two ends 2 and 3.
    SWCRecords::WriteVertex(db, SWCP::Vertex(0, 0, 0, 0, 0, 1));
    SWCRecords::WriteVertex(db, SWCP::Vertex(1, 0, 1, 0, 0, 1));
    SWCRecords::WriteVertex(db, SWCP::Vertex(2, 0, 2, 1, 0, 1));
    SWCRecords::WriteVertex(db, SWCP::Vertex(3, 0, 1, -1, 2, 1));
    SWCRecords::WriteEdge(db, SWCP::Edge(0, 1));
    SWCRecords::WriteEdge(db, SWCP::Edge(1, 2));
    SWCRecords::WriteEdge(db, SWCP::Edge(1, 3));
    SWCManager store;
    store.InjectDB(db);
    ConfigManager::SetBoolVariable(SWCManager::kProofreadingSetting, false);
    store.SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(0.1f, 0.2f, -0.3f)));
    store.SetVisited(1);
    store.SetVisited(2);

    UserCoordinateFrameTransformation transformation;
    transformation.SetDimensions(glm::vec3(0.5f, 1.0f, 0.25f));
    transformation.SetScale(0.4f);
    transformation.SetPosition(glm::vec3(0.0f, 1.2f, 0.5f));
    ASSERT_TRUE(transformation.SetUsePosition(true));
    transformation.SetRotation(glm::rotate(glm::mat4(1.0f), 1.1f, glm::normalize(glm::vec3(-1.0f, 0.5f, 2.0f))));
    transformation.SetTranslation(glm::vec3(0.3f, 1.0f, -0.2f));
    TransformationPlacement placement(transformation);

    TQ::Camera camera;
    camera.SetUp(glm::vec3(0.0f, 1.0f, 0.0f));
    camera.SetDirection(glm::normalize(glm::vec3(0.2f, -0.1f, -1.0f)));
    const glm::vec3 head(0.0f, 1.6f, 0.0f);
    store.TeleportToNextNode(placement, camera, head);

    const glm::mat4 world = transformation.GetCorrectedTransform() * store.GetTransform();
    const glm::vec3 branch(world * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    const glm::vec3 open(world * glm::vec4(1.0f, -1.0f, 2.0f, 1.0f));
    ExpectNear(branch, head + 0.25f * camera.GetDirection(), 1e-4f);
    ExpectNear(glm::normalize(open - branch), glm::vec3(0.0f, 1.0f, 0.0f), 1e-4f);
}
} // namespace
