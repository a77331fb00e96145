#pragma once

#include "zvapplication/zvApplication.h"

#include "support/TempDir.h"
#include "support/gl/GLTest.h"
#include "support/gl/VolumeDrawingSetup.h"

#include <boost/filesystem/path.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class IProjectHost;
class VoxelProject;

namespace ProjectIO
{
class Project;
}

namespace ZvTest
{
// An application whose Core holds one opened converted project: a 16^3 volume of
// bright voxels filling a 2 x 2 x 2 box at the origin, seen by Core's camera from
// four units away along -y (a test may write another volume).
class DrawProjectFixture : public GLTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds Core, opens the project and streams its root block in.
    void OpenProject();
    // Opens a second converted project at the same place as Core's attached project.
    void OpenAttachedProject();
    // The projects that open; a test may make its own kind.
    virtual VoxelProject* MakeProject(IProjectHost* host, bool attached);
    // The voxels across the cube of the projects written, and the gray level of a voxel
    // (of every channel): 16, bright everywhere, unless a test draws its own volume.
    virtual int VolumeEdge() const { return 16; }
    // The voxels along x, y and z: a cube of VolumeEdge unless a test wants a stack.
    virtual glm::ivec3 VolumeSize() const { return glm::ivec3(VolumeEdge()); }
    virtual uint8_t VoxelValue(int /*x*/, int /*y*/, int /*z*/) const { return 200; }
    // Called with each project file written, before it is closed.
    virtual void PrepareProjectFile(ProjectIO::Project& /*file*/) {}
    // Places Core's camera at `position`, looking at the origin with z up.
    void PlaceCamera(const glm::vec3& position);

    TempDir m_dir;
    // The channels of the projects written, each with the same bright voxels.
    int m_channels = 1;
    zvApplication m_app;
    VoxelProject* m_project = nullptr;
    VoxelProject* m_attached = nullptr;

private:
    boost::filesystem::path WriteProject(const std::string& name);
    // Writes a converted project of that name and opens it, placed at the origin.
    VoxelProject* OpenConverted(const std::string& name, bool attached);
    VolumeDrawingSetup m_setup;
};
} // namespace ZvTest
