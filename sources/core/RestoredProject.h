#pragma once

#include "datalibraries/CardRestoreHost.h"

class BaseProject;
class VoxelProject;

// An open project of Core as the card restore changes it. The adapter points at
// one project at a time; operations that only a voxel project has do nothing on
// another kind.
class RestoredProject : public IRestoredProject
{
public:
    void Bind(BaseProject* project);
    BaseProject* GetProject() const { return m_project; }

    bool IsVoxelProject() const override;
    bool OpenProjectFile(const std::string& path, bool attached, bool share) override;
    void SetProjectName(const std::string& name) override;
    int GetChannelCount() const override;
    void LoadFirstFrame() override;
    void LoadFrame(int frame) override;
    void SetRenderSettings(const std::string& json) override;
    void ShareProjectSettings() override;
    void SetProjectDefaultScale(const glm::vec3& scale) override;
    void SetProjectDefaultRotation(const glm::quat& rotation) override;
    void SetProjectDefaultPosition(const glm::vec3& position) override;
    void ResetPositionInRoom() override;
    void FadeBoundingBox() override;
    void SetFrustum(const glm::vec3& position, const glm::mat3& rotation) override;

private:
    VoxelProject* Voxel() const;

    BaseProject* m_project = nullptr;
};
