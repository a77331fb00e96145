#include "projects/DVIDGrabber.h"

#include "platform/dvid/DVIDConfig.h"
#include "platform/dvid/DVIDImageService.h"
#include "projects/BaseProject.h"
#include "projects/ITransformation.h"
#include "taskmanager/taskmanager.h"
#include "tqframework/Texture.h"
#include "tqframework/camera/Camera.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqscene/Mesh.h"
#include "tqframework/tqshader/Shader.h"
#include "tqframework/tqshader/ShaderCache.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <array>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

namespace
{
const char kServerName[] = "dvid_server";
const char kUUIDName[] = "dvid_uuid";
const char kDataTypeName[] = "dvid_datatypename";

std::string ExperimentKey(const ProjectIO::DBAccessor& db, const char* name)
{
    return db.GetExperiment() + "::" + name;
}

std::array<double, 3> ToDoubles(const glm::vec3& v)
{
    return {double(v.x), double(v.y), double(v.z)};
}
} // namespace

std::shared_ptr<DVIDGrabber> DVIDGrabber::CreateShared()
{
    std::shared_ptr<DVIDGrabber> grabber(new DVIDGrabber());
    grabber->m_self = grabber;
    return grabber;
}

DVIDGrabber::DVIDGrabber()
{
    m_program = ShaderCache::GetInstance().GetProgram("DvidSlice.fs", "DvidSlice.vs", "DvidSlicePlane.gs");
    m_mesh = std::make_unique<TQ::Mesh>();
    m_texture = TQ::Texture::Create();
    m_texture->Bind(0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const uint8_t blank[16] = {};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 4, 4, 0, GL_RED, GL_UNSIGNED_BYTE, blank);
    m_texture->SetSize(4, 4);
    m_texture->Unbind();
    m_serviceFactory = [](const DVID::DVIDConfig& config) {
        return std::make_shared<DVID::DVIDImageService>(config);
    };
    m_tasks = std::make_unique<TaskManager>();
    m_tasks->SetThreadCount(1);
}

DVIDGrabber::~DVIDGrabber()
{
    // Queued fetches and unrun completions go first: they hold buffers, not the grabber.
    m_tasks.reset();
}

void DVIDGrabber::OpenFromProject(ProjectIO::DBAccessor& db)
{
    m_db = db;
    DVID::DVIDConfig config;
    config.server = db.ReadString(ExperimentKey(db, kServerName), "");
    config.uuid = db.ReadString(ExperimentKey(db, kUUIDName), "");
    config.dataName = db.ReadString(ExperimentKey(db, kDataTypeName), "");
    if (config.server.empty() && config.uuid.empty() && config.dataName.empty())
        return;
    m_hasSource = true;
    m_service = m_serviceFactory(config);
}

size_t DVIDGrabber::BufferBytes(const DVIDSliceParams& slice)
{
    if (slice.width <= 0 || slice.height <= 0)
        return 0;
    const size_t pixels = size_t(slice.width) * size_t(slice.height);
    return (pixels + 3) / 4 * 4;
}

void DVIDGrabber::RequestSlice(const DVIDSliceParams& slice)
{
    if (slice.width == 0 || !m_service)
        return;
    std::shared_ptr<DVIDGrabber> self = m_self.lock();
    if (!self)
        return;
    // A moving controller asks every frame: only the newest request waits.
    m_tasks->ClearPending();
    m_tasks->PushBack(new Task([self, service = m_service, slice](Task::OnComplete& onComplete) mutable {
        Fetch(std::move(self), service, slice, onComplete);
    }));
}

void DVIDGrabber::Fetch(std::shared_ptr<DVIDGrabber> self, const std::shared_ptr<DVID::IDVIDImageService>& service,
                        const DVIDSliceParams& slice, std::function<void()>& onComplete)
{
    try
    {
        const size_t bytes = BufferBytes(slice);
        if (bytes == 0)
            throw std::runtime_error("the slice has no pixels");
        std::shared_ptr<uint8_t> pixels(static_cast<uint8_t*>(std::malloc(bytes)), std::free);
        if (!pixels)
            throw std::bad_alloc();
        const std::array<int, 3> centre{int(slice.centre.x), int(slice.centre.y), int(slice.centre.z)};
        service->GetArbitrarySlice(slice.width, slice.height, centre, ToDoubles(slice.firstAxis),
                                   ToDoubles(slice.secondAxis), pixels.get(), 0);
        // The completion runs in the grabber's own drain, so the grabber is alive then.
        DVIDGrabber* grabber = self.get();
        onComplete = [grabber, slice, pixels] { grabber->Complete(slice, pixels.get()); };
    }
    catch (const std::exception& error)
    {
        LogMessage(LogError, "DVID slice %dx%d could not be fetched: %s", slice.width, slice.height, error.what());
        ZVLOG_LOCATION();
    }
    ReleaseOnFrameThread(std::move(self));
}

void DVIDGrabber::ReleaseOnFrameThread(std::shared_ptr<DVIDGrabber> self)
{
    TaskManager::GetInstance().PushMainThreadJob(new MainThreadJob([self]() mutable { self.reset(); }));
}

void DVIDGrabber::StepSlice(int n)
{
    DVIDSliceParams slice = m_current;
    slice.centre += float(n) * slice.step;
    RequestSlice(slice);
}

void DVIDGrabber::Update()
{
    m_tasks->RunMainThreadJobs();
}

void DVIDGrabber::Update(float /*seconds*/, GeometryRenderer& /*front*/, BaseProject& /*project*/)
{
    Update();
}

void DVIDGrabber::Complete(const DVIDSliceParams& slice, const uint8_t* pixels)
{
    m_current = slice;
    RebuildMesh();

    m_texture->Bind(0);
    // Rows are exactly width bytes long.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, slice.width, slice.height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    m_texture->SetSize(uint32_t(slice.width), uint32_t(slice.height));
    m_texture->Unbind();
}

void DVIDGrabber::RebuildMesh()
{
    const glm::vec3 c = m_current.centre;
    const glm::vec3 halfWidth = float(m_current.width) / 2.0f * m_current.firstAxis;
    const glm::vec3 halfHeight = float(m_current.height) / 2.0f * m_current.secondAxis;
    // The slice's corner and its two neighbours along the axes; the geometry stage
    // completes the plane.
    const glm::vec3 corners[3] = {c - halfWidth - halfHeight, c - halfHeight + halfWidth, c - halfWidth + halfHeight};
    const uint16_t indices[3] = {0, 1, 2};

    delete[] m_mesh->m_rawVertices;
    delete[] m_mesh->m_rawShortIndices;
    m_mesh->m_rawVertices = new uint8_t[sizeof(corners)];
    std::memcpy(m_mesh->m_rawVertices, corners, sizeof(corners));
    m_mesh->m_rawShortIndices = new uint16_t[3];
    std::memcpy(m_mesh->m_rawShortIndices, indices, sizeof(indices));
    m_mesh->m_verticesCount = 3;
    m_mesh->m_indicesCount = 3;
    m_mesh->m_stride = 3 * sizeof(float);
    m_mesh->m_positionOffset = 0;
    m_mesh->Upload(false);
}

void DVIDGrabber::Draw(const TQ::Camera* camera, BaseProject& project)
{
    if (camera)
        Render(*camera, project);
}

void DVIDGrabber::Render(const TQ::Camera& camera, BaseProject& project)
{
    // Nothing is drawn before the first slice has arrived.
    if (!m_visible || !m_program || m_current.width <= 0)
        return;
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    const glm::mat4 model =
        project.GetTransformation() ? project.GetTransformation()->GetTransform() : glm::mat4(1.0f);
    const glm::mat4 wv = camera.GetView() * model;

    if (TQ::Shader::s_currentProgram != m_program->GetProgramID())
        m_program->Use();
    if (m_program->u_WV.location != -1)
        glUniformMatrix4fv(m_program->u_WV.location, 1, GL_FALSE, glm::value_ptr(wv));
    if (m_program->u_P.location != -1)
        glUniformMatrix4fv(m_program->u_P.location, 1, GL_FALSE, glm::value_ptr(camera.GetProjection()));
    if (m_program->u_texture.location != -1)
        glUniform1i(m_program->u_texture.location, 0);
    if (m_program->u_textureTransform.location != -1)
        glUniform4f(m_program->u_textureTransform.location, float(m_current.width), float(m_current.height),
                    float(m_current.width / 2), float(m_current.height / 2));

    m_texture->Bind(0);
    m_mesh->Draw(m_program);
    m_texture->Unbind();
}
