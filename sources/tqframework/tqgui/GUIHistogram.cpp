#include "tqframework/tqgui/GUIHistogram.h"

#include "tqframework/tqmaterials/Material.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>

void GUIHistogram::Draw(const glm::mat4& viewProjection, bool withChildren)
{
    const TQ::MaterialInstancePtr& instance = m_proxy.GetMaterialInstance();
    if (m_visible && instance && instance->GetShader())
    {
        TQ::Shader* shader = instance->GetShader();
        shader->Use();
        const TQ::Shader::UniformInfo bins = shader->GetUniform("u_histogram[0]");
        if (bins.location != -1 && !m_bins.empty())
        {
            // Never more bins than the program's array holds.
            const size_t room = static_cast<size_t>(std::max(bins.count, 1));
            const GLsizei count = static_cast<GLsizei>(std::min(m_bins.size(), room));
            glUniform4fv(bins.location, count, glm::value_ptr(m_bins.front()));
        }
        TQ::Material& material = *instance->GetMaterial();
        if (TQ::Parameter* matrix = material.FindParameter("u_colorMatrix"))
            matrix->SetMat4(instance->GetValues(), m_colorMatrix);
        if (TQ::Parameter* thresholds = material.FindParameter("u_xThresholds"))
            thresholds->SetVec2(instance->GetValues(), m_thresholds);
    }
    GUIElement::Draw(viewProjection, withChildren);
}
