#include "inworld/ImageArc.h"

#include "interactiveobject/InteractiveObject.h"
#include "inworld/ImagePanel.h"
#include "inworld/ImageRender.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace
{
const std::vector<float> kDefaultAngles = {130.0f, 110.0f, 90.0f, 70.0f, 50.0f};
// A slot past this angle at the arc's start moves the window forward.
constexpr float kStartAngle = 150.0f;
// Below this the first slot has room for the panel before it.
constexpr float kBackAngle = 130.0f;
constexpr float kEndAngle = 30.0f;
// A grab swung this far in total is a scroll, not a tap.
constexpr float kClickLimit = 5.0f;

bool FinitePoint(const glm::vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

ImageArc::ImageArc(ImageRender& render) : m_render(render), m_slotAngles(kDefaultAngles) {}

ImageArc::~ImageArc() = default;

void ImageArc::SetSlotCount(int count)
{
    m_slotCount = std::max(count, 0);
}

void ImageArc::ResetSlots()
{
    m_slotAngles = kDefaultAngles;
}

void ImageArc::SetGrabHand(int hand)
{
    m_grabHand = hand == 1 ? 1 : 0;
}

void ImageArc::BeginGrab(const glm::vec3& handPosition)
{
    m_grabPosition = handPosition;
    m_scrollAngle = 0.0f;
}

int ImageArc::GetFirstIndex(int layer) const
{
    const auto found = m_firstIndex.find(layer);
    return found == m_firstIndex.end() ? 0 : found->second;
}

float ImageArc::SwungAngle(const glm::vec3& centre) const
{
    const glm::vec3& hand = m_handPositions[m_grabHand];
    if (!FinitePoint(hand) || !FinitePoint(m_grabPosition))
        return 0.0f;
    glm::vec2 from(m_grabPosition.x - centre.x, m_grabPosition.y - centre.y);
    glm::vec2 to(hand.x - centre.x, hand.y - centre.y);
    const float fromLength = glm::length(from);
    const float toLength = glm::length(to);
    // A hand on the axis has no direction to swing from.
    if (!(fromLength > 1e-6f) || !(toLength > 1e-6f))
        return 0.0f;
    from /= fromLength;
    to /= toLength;
    const float sine = std::clamp(from.x * to.y - from.y * to.x, -1.0f, 1.0f);
    return glm::degrees(std::asin(sine));
}

void ImageArc::Update(float)
{
    const std::vector<ImageRender::Entry> panels = m_render.GetPanels(false);
    const int n = int(panels.size());
    if (!m_enabled || n == 0 || m_slotCount == 0)
    {
        m_render.SetLayerActive(ImageRender::kAllButCameraLayer, false);
        ResetSlots();
        return;
    }

    const int layer = m_render.GetActiveLayer();
    if (n < m_slotCount)
        m_slotCount = n;
    const int k = m_slotCount;
    // A count set above the defaults gets slots continuing their spacing.
    while (int(m_slotAngles.size()) < k)
        m_slotAngles.push_back(m_slotAngles.back() - 20.0f);
    // Panels removed since the last frame may leave the window past the end.
    int first = std::clamp(GetFirstIndex(layer), 0, n - k);
    int last = first + k;
    if (last == n)
        last = n - 1;
    for (int i = 0; i < n; ++i)
        if (i < first || i > last)
            panels[size_t(i)].second->SetVisible(false);

    std::vector<float>& angles = m_slotAngles;
    if (angles[0] > kStartAngle && first != n - k)
    {
        panels[size_t(first)].second->SetVisible(false);
        ++first;
        panels[size_t(last)].second->SetVisible(true);
        angles.erase(angles.begin());
        angles.push_back(50.0f);
    }
    else if (angles[0] < kBackAngle && first > 0)
    {
        --first;
        panels[size_t(first + k)].second->SetVisible(false);
        panels[size_t(first)].second->SetVisible(true);
        angles.pop_back();
        angles.insert(angles.begin(), kStartAngle);
    }
    else if (angles[0] > kStartAngle)
    {
        angles[0] = kStartAngle;
    }
    else if (angles[size_t(k - 1)] < kEndAngle)
    {
        for (size_t i = 0; i < angles.size(); ++i)
            angles[i] = float(k - 5) * 20.0f + 110.0f - 20.0f * float(i);
    }

    const glm::vec3 f0(m_frame[0]), f1(m_frame[1]), f2(m_frame[2]), f3(m_frame[3]);
    const glm::vec3 centre = m_position + f3 - 0.6f * f1 + 0.1f * f2;
    glm::mat4 facing = m_frame;
    facing[2] = -facing[2];

    const int end = std::min(first + k, n);
    for (int i = first; i < end; ++i)
    {
        const size_t slot = size_t(i - first);
        ImagePanel& panel = *panels[size_t(i)].second;
        const std::shared_ptr<InteractiveObject> object = panel.GetInteractiveObject();
        const bool dragged = object && object->m_grabbed;
        if (dragged)
        {
            const float delta = SwungAngle(centre);
            for (int j = 0; j < k; ++j)
            {
                angles[size_t(j)] += delta;
                m_scrollAngle += delta;
                panel.SetClickable(std::fabs(m_scrollAngle) < kClickLimit);
                if (angles[0] > kStartAngle || angles[size_t(k - 1)] < kEndAngle)
                    break;
            }
            m_grabPosition = m_handPositions[m_grabHand];
        }

        const float angle = angles[slot];
        const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), glm::radians(angle), f2);
        const glm::vec3 position = centre + m_radius * glm::vec3(turn * glm::vec4(f0, 0.0f));
        const glm::mat4 orientation =
            facing * glm::rotate(glm::mat4(1.0f), glm::radians(angle - 90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
        panel.SetPosition(position);
        panel.SetTransform(orientation);
        if (dragged)
        {
            // The grab box keeps a pure rotation; its place is the position.
            glm::mat4 rotation = orientation;
            rotation[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
            object->m_rotation = rotation;
            object->m_position = position;
        }
    }
    m_firstIndex[layer] = first;
}
