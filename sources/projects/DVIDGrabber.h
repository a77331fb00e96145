#pragma once

#include "projects/DVIDSliceParams.h"
#include "projects/IProjectManager.h"
#include "projectfileio/metadata/DBAccessor.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class TaskManager;

namespace DVID
{
class IDVIDImageService;
struct DVIDConfig;
} // namespace DVID

namespace TQ
{
class Mesh;
class Shader;
class Texture;
} // namespace TQ

// A live slice of the DVID server a project came from: the slice tool asks for a
// slice, a worker of the grabber's own fetches it, and the frame thread uploads and
// draws it as a textured quad in the project's coordinates. The newest request wins.
class DVIDGrabber : public IProjectManager
{
public:
    using ServiceFactory = std::function<std::shared_ptr<DVID::IDVIDImageService>(const DVID::DVIDConfig&)>;

    // Needs the frame thread's GL context.
    static std::shared_ptr<DVIDGrabber> CreateShared();
    ~DVIDGrabber() override;

    DVIDGrabber(const DVIDGrabber&) = delete;
    DVIDGrabber& operator=(const DVIDGrabber&) = delete;

    // Binds the metadata database and connects to the DVID source it names.
    void OpenFromProject(ProjectIO::DBAccessor& db);
    void RequestSlice(const DVIDSliceParams& slice);
    void StepSlice(int n);
    // Runs the completions of finished fetches; frame thread only.
    void Update();
    void Render(const TQ::Camera& camera, BaseProject& project);

    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }
    bool HasSource() const { return m_hasSource; }
    glm::vec3 GetStepDirection() const { return m_current.step; }
    // The slice tool's names for the same state.
    bool IsSliceShown() const { return IsVisible(); }
    void SetSliceShown(bool shown) { SetVisible(shown); }
    bool IsSliceAnchored() const { return IsLocked(); }
    void SetSliceAnchored(bool anchored) { SetLocked(anchored); }
    bool IsOpen() const { return HasSource(); }
    glm::vec3 GetSliceNormal() const { return GetStepDirection(); }
    const DVIDSliceParams& GetCurrentSlice() const { return m_current; }

    // The image service made for a source; the HTTP one unless replaced.
    void SetServiceFactory(ServiceFactory factory) { m_serviceFactory = std::move(factory); }

    // IProjectManager
    void InjectDB(ProjectIO::DBAccessor& db) override { OpenFromProject(db); }
    void Update(float seconds, GeometryRenderer& front, BaseProject& project) override;
    void Draw(const TQ::Camera* camera, BaseProject& project) override;

    const TQ::Mesh& GetMesh() const { return *m_mesh; }
    const std::shared_ptr<TQ::Texture>& GetTexture() const { return m_texture; }

    // A slice's bytes: width x height, rounded up to a multiple of four; 0 for an
    // empty slice.
    static size_t BufferBytes(const DVIDSliceParams& slice);

private:
    DVIDGrabber();

    static void Fetch(std::shared_ptr<DVIDGrabber> self, const std::shared_ptr<DVID::IDVIDImageService>& service,
                      const DVIDSliceParams& slice, std::function<void()>& onComplete);
    // Lets go of a reference held on the grabber's worker: the last one must not
    // destroy the grabber there, so the frame thread's drain takes it.
    static void ReleaseOnFrameThread(std::shared_ptr<DVIDGrabber> self);
    void Complete(const DVIDSliceParams& slice, const uint8_t* pixels);
    void RebuildMesh();

    std::unique_ptr<TQ::Mesh> m_mesh;
    TQ::Shader* m_program = nullptr;
    std::shared_ptr<TQ::Texture> m_texture;
    DVIDSliceParams m_current;
    ProjectIO::DBAccessor m_db;
    std::shared_ptr<DVID::IDVIDImageService> m_service;
    std::weak_ptr<DVIDGrabber> m_self;
    bool m_visible = false;
    bool m_locked = false;
    bool m_hasSource = false;
    ServiceFactory m_serviceFactory;
    std::unique_ptr<TaskManager> m_tasks;
};
