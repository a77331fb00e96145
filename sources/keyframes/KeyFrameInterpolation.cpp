#include "keyframes/KeyFrameInterpolation.h"

#include "keyframes/WorldStateSnapshot.h"
#include "statesync/WorldState.h"
#include "tqframework/tqfilesystem/TQSerialisationGLM.h"
#include "tqframework/tqparameterreader.h"

#include <glm/ext/vector_float1.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <json/json.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace KeyFrames
{
namespace
{
template <typename V>
float DistancePower(const V& a, const V& b, float alpha)
{
    const V d = b - a;
    return std::pow(glm::dot(d, d), alpha * 0.5f);
}

// Catmull-Rom on vectors of any length (Barry-Goldman form).
template <typename V>
V CatmullRom(V p0, const V& p1, const V& p2, V p3, float u, float alpha)
{
    if (p0 == p1)
        p0 -= V(0.01f);
    if (p3 == p2)
        p3 += V(0.01f);
    if (p1 == p2)
        return p1;

    const float k0 = 0.0f;
    const float k1 = k0 + DistancePower(p0, p1, alpha);
    const float k2 = k1 + DistancePower(p1, p2, alpha);
    const float k3 = k2 + DistancePower(p2, p3, alpha);
    const float s = k1 + (k2 - k1) * u;

    const V a1 = ((k1 - s) * p0 + (s - k0) * p1) / (k1 - k0);
    const V a2 = ((k2 - s) * p1 + (s - k1) * p2) / (k2 - k1);
    const V a3 = ((k3 - s) * p2 + (s - k2) * p3) / (k3 - k2);
    const V b1 = ((k2 - s) * a1 + (s - k0) * a2) / (k2 - k0);
    const V b2 = ((k3 - s) * a2 + (s - k1) * a3) / (k3 - k1);
    return ((k2 - s) * b1 + (s - k1) * b2) / (k2 - k1);
}

float Dot(const glm::quat& a, const glm::quat& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

KeyPose CurvePose(int32_t t1, const KeyPose& key1, int32_t t2, KeyPose key2, int32_t t, KeyPose key0, KeyPose key3)
{
    const float u = SegmentParameter(t1, t2, t);
    KeyPose out;
    out.position = InterpolateCatmullRomVec3(key0.position, key1.position, key2.position, key3.position, u, 0.5f);
    if (Dot(key2.rotation, key1.rotation) < 0.0f)
        key2.rotation = -key2.rotation;
    if (Dot(key0.rotation, key1.rotation) < 0.0f)
        key0.rotation = -key0.rotation;
    if (Dot(key3.rotation, key2.rotation) < 0.0f)
        key3.rotation = -key3.rotation;
    out.rotation = InterpolateCatmullRomQuat(t1, key1.rotation, t2, key2.rotation, t, key0.rotation, key3.rotation);
    out.scale = InterpolateCatmullRomScalar(key0.scale, key1.scale, key2.scale, key3.scale, u, 0.5f);
    return out;
}

KeyPose SmoothPose(const KeyPose& a, const KeyPose& b, float w)
{
    KeyPose out;
    out.position = a.position + w * (b.position - a.position);
    out.rotation = glm::slerp(a.rotation, b.rotation, w);
    out.scale = (1.0f - w) * a.scale + w * b.scale;
    return out;
}

// The default output of a stream: at most six significant digits, no trailing zeros.
std::string JoinNumbers(const float* values, int n)
{
    std::ostringstream text;
    for (int i = 0; i < n; ++i)
    {
        if (i != 0)
            text << ' ';
        text << values[i];
    }
    return text.str();
}

std::string BlendUniformText(const std::string& x, const std::string& y, float w)
{
    const ParameterReader a(x);
    const ParameterReader b(y);
    switch (a.GetComponentCount())
    {
    case 1:
    {
        float va = 0.0f;
        float vb = 0.0f;
        a.GetFloat(va);
        b.GetFloat(vb);
        const float v = (1.0f - w) * va + w * vb;
        return JoinNumbers(&v, 1);
    }
    case 2:
    {
        glm::vec2 va(0.0f), vb(0.0f);
        a.GetVec2(va);
        b.GetVec2(vb);
        const glm::vec2 v = va + w * (vb - va);
        return JoinNumbers(&v.x, 2);
    }
    case 3:
    {
        glm::vec3 va(0.0f), vb(0.0f);
        a.GetVec3(va);
        b.GetVec3(vb);
        const glm::vec3 v = va + w * (vb - va);
        return JoinNumbers(&v.x, 3);
    }
    case 4:
    {
        glm::vec4 va(0.0f), vb(0.0f);
        a.GetVec4(va);
        b.GetVec4(vb);
        const glm::vec4 v = va + w * (vb - va);
        return JoinNumbers(&v.x, 4);
    }
    default:
        return std::string();
    }
}

// The text of a member; members that are not plain values have none.
bool MemberText(const Json::Value& value, std::string& text)
{
    if (value.isString() || value.isNumeric() || value.isBool())
    {
        text = value.asString();
        return true;
    }
    return false;
}

std::shared_ptr<Json::Value> ParseJson(const std::string& text)
{
    auto document = std::make_shared<Json::Value>();
    if (text.empty())
        return document;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), document.get(), &errors))
        *document = Json::Value();
    return document;
}

std::string WriteCompact(const Json::Value& document)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, document);
}

void BlendUniformSlot(StateSync::WorldState& out, const StateSync::WorldState& key1, const StateSync::WorldState& key2,
                      int slot, int32_t t1, int32_t t2, int32_t t)
{
    std::string a;
    std::string b;
    key1.m_dynamicState.GetEntry(slot, a);
    key2.m_dynamicState.GetEntry(slot, b);
    const std::shared_ptr<Json::Value> blended = InterpolateShaderUniforms(ParseJson(a), t1, ParseJson(b), t2, t);
    out.m_dynamicState.SetEntry(slot, WriteCompact(*blended));
}

template <typename V>
void BlendPointList(StateSync::WorldState& out, const StateSync::WorldState& key1, const StateSync::WorldState& key2,
                    int slot, float w)
{
    std::vector<V> a;
    std::vector<V> b;
    key1.m_dynamicState.GetEntry(slot, a);
    key2.m_dynamicState.GetEntry(slot, b);
    std::vector<V> blended = a.size() >= b.size() ? a : b;
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
        blended[i] = a[i] + w * (b[i] - a[i]);
    out.m_dynamicState.SetEntry(slot, blended);
}

glm::mat4 CurveTransform(int32_t t1, const StateSync::WorldState& key1, int32_t t2, const StateSync::WorldState& key2,
                         int32_t t, const StateSync::WorldState& key0, const StateSync::WorldState& key3, size_t offset)
{
    const CameraKeyValue d0 = DecomposeTransform(ReadGlobal<glm::mat4>(key0, offset));
    const CameraKeyValue d1 = DecomposeTransform(ReadGlobal<glm::mat4>(key1, offset));
    const CameraKeyValue d2 = DecomposeTransform(ReadGlobal<glm::mat4>(key2, offset));
    const CameraKeyValue d3 = DecomposeTransform(ReadGlobal<glm::mat4>(key3, offset));
    return ComposeTransform(InterpolateCameraKey(t1, d1, t2, d2, t, d0, d3).first);
}

glm::vec4 BlendPlane(const glm::vec4& a, const glm::vec4& b, float w)
{
    const glm::vec3 na(a);
    const glm::vec3 nb(b);
    KeyPose first;
    first.position = a.w * na;
    if (na != glm::vec3(0.0f, 0.0f, 1.0f))
        first.rotation = glm::rotate(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), std::acos(na.z), glm::vec3(-na.y, na.x, 0.0f));
    KeyPose second;
    second.position = b.w * nb;
    second.rotation = glm::quat_cast(glm::mat3(RotationBetweenDirections(nb, glm::vec3(0.0f, 0.0f, 1.0f))));

    const KeyPose p = SmoothPose(first, second, w);
    glm::vec3 n = p.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    if (std::isnan(p.rotation.x))
        n = glm::vec3(0.0f, 0.0f, static_cast<float>((na.z > 0.0f) - (na.z < 0.0f)));
    return glm::vec4(n, glm::dot(n, p.position));
}
} // namespace

float SegmentParameter(int32_t t1, int32_t t2, int32_t t)
{
    return static_cast<float>(t - t1) / static_cast<float>(t2 - t1);
}

float SmoothWeight(int32_t t1, int32_t t2, int32_t t)
{
    const float u = SegmentParameter(t1, t2, t);
    return 3.0f * u * u - 2.0f * u * u * u;
}

float InterpolateCatmullRomScalar(float p0, float p1, float p2, float p3, float u, float alpha)
{
    return CatmullRom(glm::vec1(p0), glm::vec1(p1), glm::vec1(p2), glm::vec1(p3), u, alpha).x;
}

glm::vec3 InterpolateCatmullRomVec3(glm::vec3 p0, const glm::vec3& p1, const glm::vec3& p2, glm::vec3 p3, float u,
                                    float alpha)
{
    return CatmullRom(p0, p1, p2, p3, u, alpha);
}

glm::quat InterpolateCatmullRomQuat(int32_t t1, const glm::quat& q1, int32_t t2, const glm::quat& q2, int32_t t,
                                    const glm::quat& q0, const glm::quat& q3)
{
    const float u = SegmentParameter(t1, t2, t);
    glm::quat q;
    q.x = InterpolateCatmullRomScalar(q0.x, q1.x, q2.x, q3.x, u, 0.5f);
    q.y = InterpolateCatmullRomScalar(q0.y, q1.y, q2.y, q3.y, u, 0.5f);
    q.z = InterpolateCatmullRomScalar(q0.z, q1.z, q2.z, q3.z, u, 0.5f);
    q.w = InterpolateCatmullRomScalar(q0.w, q1.w, q2.w, q3.w, u, 0.5f);
    const float length = std::sqrt(Dot(q, q));
    if (!(length > 0.0f))
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::quat(q.w / length, q.x / length, q.y / length, q.z / length);
}

CameraKeyValue InterpolateCameraKey(int32_t t1, CameraKeyValue key1, int32_t t2, CameraKeyValue key2, int32_t t,
                                    CameraKeyValue key0, CameraKeyValue key3)
{
    CameraKeyValue out;
    out.first = CurvePose(t1, key1.first, t2, key2.first, t, key0.first, key3.first);
    out.second = CurvePose(t1, key1.second, t2, key2.second, t, key0.second, key3.second);
    return out;
}

CameraKeyValue InterpolatePoseSmooth(int32_t t1, const CameraKeyValue& a, int32_t t2, const CameraKeyValue& b,
                                     int32_t t)
{
    const float w = SmoothWeight(t1, t2, t);
    return CameraKeyValue{SmoothPose(a.first, b.first, w), SmoothPose(a.second, b.second, w)};
}

glm::vec3 InterpolateVec3Smooth(int32_t t1, const glm::vec3& a, int32_t t2, const glm::vec3& b, int32_t t)
{
    return a + SmoothWeight(t1, t2, t) * (b - a);
}

std::shared_ptr<Json::Value> InterpolateShaderUniforms(const std::shared_ptr<Json::Value>& a, int32_t t1,
                                                       const std::shared_ptr<Json::Value>& b, int32_t t2, int32_t t)
{
    auto result = std::make_shared<Json::Value>(a ? *a : Json::Value());
    if (!a || !a->isObject())
        return result;
    const float w = SmoothWeight(t1, t2, t);
    for (const std::string& name : a->getMemberNames())
    {
        std::string x;
        if (!MemberText((*a)[name], x))
            continue;
        std::string y;
        if (b && b->isObject() && b->isMember(name))
            MemberText((*b)[name], y);
        (*result)[name] = BlendUniformText(x, y, w);
    }
    return result;
}

glm::mat4 RotationBetweenDirections(const glm::vec3& first, const glm::vec3& second)
{
    if (first == second)
        return glm::mat4(1.0f);
    return glm::rotate(glm::mat4(1.0f), std::acos(glm::dot(second, first)), glm::cross(second, first));
}

CameraKeyValue DecomposeTransform(const glm::mat4& matrix)
{
    CameraKeyValue value;
    value.first.position = glm::vec3(matrix[3]);
    const float s = glm::length(matrix[0]);
    value.first.scale = s;
    glm::mat4 rotation(1.0f);
    for (int c = 0; c < 3; ++c)
        rotation[c] = matrix[c] / s;
    value.first.rotation = glm::quat_cast(rotation);
    return value;
}

glm::mat4 ComposeTransform(const KeyPose& pose)
{
    return glm::translate(glm::mat4(1.0f), pose.position) * glm::mat4_cast(pose.rotation) *
           glm::scale(glm::mat4(1.0f), glm::vec3(pose.scale));
}

StateSync::WorldState InterpolateWorldState(int32_t t1, const StateSync::WorldState& key1, int32_t t2,
                                            const StateSync::WorldState& key2, int32_t t,
                                            const StateSync::WorldState& key0, const StateSync::WorldState& key3)
{
    const float u = SegmentParameter(t1, t2, t);
    const float w = SmoothWeight(t1, t2, t);
    StateSync::WorldState out = SnapshotWorldState(key1);

    // The head pose leaves out the key before the segment.
    {
        const CameraKeyValue d1 = DecomposeTransform(GetFirstHeadTransform(key1));
        const CameraKeyValue d2 = DecomposeTransform(GetFirstHeadTransform(key2));
        const CameraKeyValue d3 = DecomposeTransform(GetFirstHeadTransform(key3));
        SetFirstHeadTransform(out, ComposeTransform(InterpolateCameraKey(t1, d1, t2, d2, t, d1, d3).first));
    }

    // The project's placement, with key2's spin: whole turns at the segment's end.
    {
        const glm::mat4 trs = CurveTransform(t1, key1, t2, key2, t, key0, key3, kProjectOffset);
        glm::mat4 spin(1.0f);
        const int32_t count = ReadGlobal<int32_t>(key2, kRotationCountOffset);
        if (count > 0)
        {
            const float angle = static_cast<float>(count) * (18.849556f * u * u - 12.566371f * u * u * u);
            const glm::vec3 axis = ReadGlobal<glm::vec3>(key2, kRotationDirectionOffset);
            const glm::vec3 point = ReadGlobal<glm::vec3>(key2, kRotationPointOffset);
            spin = glm::translate(glm::mat4(1.0f), point) * glm::rotate(glm::mat4(1.0f), angle, axis) *
                   glm::translate(glm::mat4(1.0f), -point);
        }
        WriteGlobal(out, kProjectOffset, trs * spin);
    }

    const StateSync::WorldState& spinSource = t == t1 ? key1 : key2;
    WriteGlobal(out, kRotationCountOffset, ReadGlobal<int32_t>(spinSource, kRotationCountOffset));
    WriteGlobal(out, kRotationDirectionOffset, ReadGlobal<glm::vec3>(spinSource, kRotationDirectionOffset));
    WriteGlobal(out, kRotationPointOffset, ReadGlobal<glm::vec3>(spinSource, kRotationPointOffset));

    WriteGlobal(out, kAttachedProjectOffset, CurveTransform(t1, key1, t2, key2, t, key0, key3, kAttachedProjectOffset));

    for (const size_t offset : {kMeshOffset, kAttachedMeshOffset})
    {
        const CameraKeyValue a = DecomposeTransform(ReadGlobal<glm::mat4>(key1, offset));
        const CameraKeyValue b = DecomposeTransform(ReadGlobal<glm::mat4>(key2, offset));
        WriteGlobal(out, offset, ComposeTransform(InterpolatePoseSmooth(t1, a, t2, b, t).first));
    }

    for (size_t plane = 0; plane < 10; ++plane)
    {
        const size_t offset = kCutplanesOffset + plane * sizeof(glm::vec4);
        const glm::vec4 a = ReadGlobal<glm::vec4>(key1, offset);
        const glm::vec4 b = ReadGlobal<glm::vec4>(key2, offset);
        if (a == glm::vec4(0.0f) || b == glm::vec4(0.0f))
            continue;
        WriteGlobal(out, offset, BlendPlane(a, b, w));
    }

    {
        using Region = std::array<float, 6>;
        const Region a = ReadGlobal<Region>(key1, kRoiOffset);
        const Region b = ReadGlobal<Region>(key2, kRoiOffset);
        auto nonZero = [](const Region& r) { return std::any_of(r.begin(), r.end(), [](float v) { return v != 0.0f; }); };
        if (nonZero(a) && nonZero(b))
        {
            Region blended{};
            for (size_t i = 0; i < blended.size(); ++i)
                blended[i] = a[i] + w * (b[i] - a[i]);
            WriteGlobal(out, kRoiOffset, blended);
        }
    }

    const float opacityA = ReadGlobal<float>(key1, kSurfaceOpacityOffset);
    const float opacityB = ReadGlobal<float>(key2, kSurfaceOpacityOffset);
    WriteGlobal(out, kSurfaceOpacityOffset, (1.0f - w) * opacityA + w * opacityB);

    BlendPointList<glm::vec4>(out, key1, key2, kTransferFunctionColorsSlot, w);
    BlendPointList<glm::vec2>(out, key1, key2, kTransferFunctionOpacitySlot, w);

    BlendUniformSlot(out, key1, key2, kShaderUniformsSlot, t1, t2, t);
    // The decoration lists and labels are key1's already: the snapshot copied them.
    std::string attachedName;
    out.m_dynamicState.GetEntry(kAttachedProjectSlot, attachedName);
    if (!attachedName.empty())
        BlendUniformSlot(out, key1, key2, kAttachedShaderUniformsSlot, t1, t2, t);

    out.m_hasChanged = true;
    return out;
}
} // namespace KeyFrames
