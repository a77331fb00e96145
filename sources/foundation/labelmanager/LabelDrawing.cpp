#include "foundation/labelmanager/LabelManager.h"

#include "configsettings/ConfigManager.h"
#include "geometryrenderer/GeometryRenderer.h"
#include "projectfileio/metadata/DBValueCodec.h"
#include "projects/BaseProject.h"
#include "projects/IProjectHost.h"
#include "projects/ITransformation.h"
#include "statesync/WorldState.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace
{
using PlacedLabelInfo = LabelManager::PlacedLabelInfo;

// The world-state slot of item 527.
constexpr int kLabelSlot = 28;
const glm::ivec4 kBillboardWhite(255);

bool SameLabelList(const std::vector<PlacedLabelInfo>& x, const std::vector<PlacedLabelInfo>& y)
{
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const PlacedLabelInfo& a, const PlacedLabelInfo& b) {
        return a.position == b.position && a.text == b.text && a.value == b.value;
    });
}
} // namespace

void LabelManager::TakeOverWorldState()
{
    StateSync::WorldState* state = m_host ? m_host->GetWorldState() : nullptr;
    if (!state || !state->m_hasChanged)
        return;
    // The item comes from peers: a count or a length that its bytes do not hold is
    // refused, and so is a list that ends before its bytes do.
    std::vector<PlacedLabelInfo> received;
    const std::string bytes = state->m_dynamicState.GetSlotBytes(kLabelSlot);
    if (!bytes.empty())
    {
        try
        {
            ProjectIO::DBValueCodec::Decode(bytes.data(), bytes.size(), received);
        }
        catch (const std::exception& e)
        {
            LogMessage(LogWarning, "Shared labels are damaged (%s); the current ones stay", e.what());
            return;
        }
        if (ProjectIO::DBValueCodec::Encode(received).size() != bytes.size())
        {
            LogMessage(LogWarning, "Shared labels announce %zu records in %zu bytes; the current ones stay",
                       received.size(), bytes.size());
            return;
        }
    }
    if (SameLabelList(received, m_instances))
        return;
    m_instances = std::move(received);
    ++m_listRevision;
}

void LabelManager::Draw(BaseProject* project, GeometryRenderer& renderer, ILabelTextureFactory* factory)
{
    const ITransformation* transformation = project ? project->GetTransformation() : nullptr;
    const float extent = transformation ? transformation->GetInverseMaxExtent() : 1.0f;
    // A label keeps its size relative to the data when the project is scaled.
    const float sizeFactor = transformation && extent != 0.0f ? transformation->GetScale() / extent : 1.0f;
    for (PlacedLabelInfo& instance : m_instances)
    {
        if (!m_labelTextures.count(instance.text))
        {
            // A text that came with the list (from a peer or a recording) and is no
            // label here yet.
            instance.text = NormaliseText(instance.text);
            if (!m_labelTextures.count(instance.text))
            {
                RenderLabel(instance.text, factory);
                m_labelTexts.push_back(instance.text);
            }
        }
        const RenderedLabel& rendered = m_labelTextures[instance.text];
        if (!rendered.texture)
            continue;
        renderer.SetTexture(rendered.texture, rendered.size, rendered.size / 2);
        renderer.AddVertex(instance.position, sizeFactor * instance.value, kBillboardWhite);
        renderer.CommitBillboards();
    }
}

void LabelManager::Update(BaseProject* project, GeometryRenderer* renderer, ILabelTextureFactory* factory)
{
    TakeOverWorldState();
    if (!ConfigManager::GetBoolVariable("showLabels") || !renderer)
        return;
    Draw(project, *renderer, factory);
}
