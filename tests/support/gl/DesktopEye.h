#pragma once

#include "projects/voxelproject/VoxelProject.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/tqvr/NullVR.h"

#include <epoxy/gl.h>

namespace ZvTest
{
// One 64 x 64 eye of the null headset, its camera looking down -z from z = 4 at the
// origin: what the project tests draw a small volume through.
struct DesktopEye
{
    DesktopEye()
    {
        device.Init(kSize, kSize);
        camera.SetUp(glm::vec3(0.0f, 1.0f, 0.0f));
        camera.SetPosition(kPosition);
        camera.LookAt(glm::vec3(0.0f));
        camera.SetPerspective(45.0f, 1.0f);
        camera.SetNearFar(0.1f, 100.0f);
        camera.SetFrustum();
    }

    // The project's octree chooses its bricks for this eye.
    void Aim(VoxelProject& project) { project.GetOctree().SetDrawnEye(camera, kPosition); }

    // Draws the project into the eye on black, leaving the picture readable.
    void Draw(VoxelProject& project)
    {
        device.BeginEye(0, view);
        device.BeforeEyeDraw();
        glViewport(0, 0, kSize, kSize);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        project.OnNonUIRender(device.GetEyeDepthTexture(0), device.IsMultisampled(), &camera);
        device.EndEye(0);
    }

    // One frame of the application: the drawing, then the project's update.
    void Frame(VoxelProject& project)
    {
        Draw(project);
        project.Update(0.016f);
    }

    static constexpr int kSize = 64;
    static constexpr glm::vec3 kPosition{0.0f, 0.0f, 4.0f};
    TQ::VR::NullVR device;
    TQ::VR::EyeView view;
    TQ::Camera camera;
};
} // namespace ZvTest
