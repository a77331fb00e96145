#include "toolchain/components/proofreadtool/DialModelParts.h"

#include "tqframework/tqscene/SceneNode.h"

#include <glm/gtc/matrix_transform.hpp>

void DialModelParts::Find(SceneNode* root)
{
    m_trackpad = root ? root->FindChild("trackpad") : nullptr;
    m_arrow = root ? root->FindChild("arrow") : nullptr;
}

void DialModelParts::Pose(const TouchpadDial<2>& dial)
{
    const glm::mat4 tilt = glm::rotate(glm::mat4(1.0f), dial.m_switchAngle, glm::vec3(1.0f, 0.0f, 0.0f));
    if (m_arrow)
    {
        m_arrow->SetLocalMatrix(tilt);
        m_arrow->SetDirty();
    }
    if (m_trackpad)
    {
        const int ring = dial.m_activeRing;
        const float angle = ring == 1 ? -dial.m_angle[ring] : dial.m_angle[ring];
        m_trackpad->SetLocalMatrix(tilt * glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0.0f, 0.0f, 1.0f)));
        m_trackpad->SetDirty();
    }
}
