#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqmaterials/Material.h"

#include "support/MemoryFiles.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/gl/GLTest.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <vector>

using ZvTest::TextHandle;

using TQ::Parameter;
using TQ::Shader;

namespace
{
// One uniform of every stored type, all active; the cube sampler sorts first and
// has no slots, so its offset is the next parameter's.
const char* kVertex = "#version 450 compatibility\nvoid main() { gl_Position = vec4(0.0); }\n";
const char* kFragment = R"(#version 450 compatibility
uniform int u_int;
uniform float u_float;
uniform vec2 u_vec2;
uniform vec3 u_vec3;
uniform vec4 u_vec4;
uniform mat3 u_mat3;
uniform mat4 u_mat4;
uniform sampler2D u_sampler;
uniform samplerCube u_cube;
out vec4 o_colour;
void main()
{
    o_colour = vec4(float(u_int) + u_float) + u_vec2.xyxy + u_vec3.xyzx + u_vec4 + vec4(u_mat3[1], 0.0)
             + u_mat4[2] + texture(u_sampler, vec2(0.5)) + texture(u_cube, vec3(1.0));
}
)";

class ParameterTest : public ZvTest::GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        m_shader.Build("", "parameters", TextHandle(kVertex), TextHandle(kFragment), TQ::FileHandle());
        ASSERT_NE(m_shader.GetProgramID(), Shader::kNoProgram);
        m_material = TQ::Material::Create("parameters", &m_shader);
    }
    void TearDown() override
    {
        glUseProgram(0);
        Shader::s_currentProgram = Shader::kNoProgram;
        GLTest::TearDown();
    }

    Parameter& Find(const char* name)
    {
        Parameter* parameter = m_material->FindParameter(name);
        EXPECT_NE(parameter, nullptr) << name;
        return *parameter;
    }

    // Parses a "parameter" element with the given attributes into the buffer.
    static void Parse(const Parameter& parameter, const char* type, const char* value, std::vector<uint32_t>& buffer)
    {
        pugi::xml_document document;
        pugi::xml_node element = document.append_child("parameter");
        if (type)
            element.append_attribute("type") = type;
        element.append_attribute("value") = value;
        parameter.Parse(element, buffer.data(), buffer.size());
    }

    Shader m_shader;
    TQ::MaterialPtr m_material;
};
} // namespace

TEST_F(ParameterTest, ParsedValuesUploadAsTheShaderReadsThem)
{
    struct Case
    {
        const char* uniform;
        const char* type;
        const char* value;
        std::vector<float> expected; // as glGetUniform reads them back
        bool integer;
    };
    const Case cases[] = {
        {"u_int", "int", "  42abc", {42}, true},
        {"u_sampler", "sampler2D", "3", {3}, true},
        {"u_float", "float", "1.5cm", {1.5f}, false},
        {"u_vec2", "vec2", "1 2 3", {1, 2}, false},
        {"u_vec3", "vec3", "1\t2\n3", {1, 2, 3}, false},
        {"u_vec4", "vec4", "0.25 x", {0.25f, 0, 0, 0}, false},
        {"u_mat3", "mat3", "1 2 3 4 5 6 7 8 9", {1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
        {"u_mat4", "mat4", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, false},
    };
    std::vector<uint32_t> values(m_material->GetSlotCount(), 0);
    for (const Case& c : cases)
        Parse(Find(c.uniform), c.type, c.value, values);

    m_shader.Use();
    const std::vector<uint32_t> globals(1, 0);
    for (size_t i = 0; i < m_material->GetParameterCount(); ++i)
        m_material->GetParameter(static_cast<int>(i))->Upload(values.data(), globals.data());

    for (const Case& c : cases)
    {
        const Parameter& parameter = Find(c.uniform);
        ASSERT_EQ(parameter.GetSlotCount(), c.expected.size()) << c.uniform;
        std::vector<float> read(16, -1.0f);
        if (c.integer)
        {
            GLint integer = -1;
            glGetUniformiv(m_shader.GetProgramID(), parameter.GetLocation(), &integer);
            read[0] = static_cast<float>(integer);
        }
        else
            glGetUniformfv(m_shader.GetProgramID(), parameter.GetLocation(), read.data());
        read.resize(c.expected.size());
        EXPECT_EQ(read, c.expected) << c.uniform;
    }
    // The mat4 text fills its slots in column order: element [2][1] is the tenth number.
    glm::mat4 matrix;
    std::memcpy(glm::value_ptr(matrix), values.data() + Find("u_mat4").GetOffset(), 64);
    EXPECT_EQ(matrix[2][1], 10.0f);
}

TEST_F(ParameterTest, ParseWritesNothingForUnknownTypesOrSlotlessParameters)
{
    const uint32_t sentinel = 0xA5A5A5A5u;
    std::vector<uint32_t> values(m_material->GetSlotCount(), sentinel);
    Parse(Find("u_vec3"), nullptr, "1 2 3", values);     // no "type"
    Parse(Find("u_vec3"), "colour", "1 2 3", values);    // a type the reader does not know
    // The cube sampler has no slots; its value would land on the next parameter's.
    const Parameter& cube = Find("u_cube");
    EXPECT_EQ(cube.GetSlotCount(), 0u);
    EXPECT_EQ(cube.GetOffset(), Find("u_float").GetOffset());
    Parse(cube, "samplerCube", "5", values);
    // A mat4 text given for the last parameter would run past the buffer.
    const Parameter& last = *m_material->GetParameter(static_cast<int>(m_material->GetParameterCount() - 1));
    Parse(last, "mat4", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", values);
    EXPECT_EQ(values, std::vector<uint32_t>(m_material->GetSlotCount(), sentinel));
}

TEST_F(ParameterTest, GlobalParameterUploadsFromTheLibraryBufferAndSlotlessOnesNever)
{
    const Parameter& own = Find("u_vec2");
    const Parameter global({own.GetLocation(), own.GetType(), own.GetCount()}, 1, true);
    const float instance[3] = {9, 9, 9};
    const float library[3] = {0, 4, 5};
    std::vector<uint32_t> instanceSlots(3), librarySlots(3);
    std::memcpy(instanceSlots.data(), instance, sizeof(instance));
    std::memcpy(librarySlots.data(), library, sizeof(library));

    m_shader.Use();
    global.Upload(instanceSlots.data(), librarySlots.data());
    float read[2] = {0, 0};
    glGetUniformfv(m_shader.GetProgramID(), global.GetLocation(), read);
    EXPECT_EQ(read[0], 4.0f);
    EXPECT_EQ(read[1], 5.0f);

    // The cube sampler keeps the unit the program gave it.
    const Parameter& cube = Find("u_cube");
    const int32_t seven = 7;
    std::vector<uint32_t> slots(1);
    std::memcpy(slots.data(), &seven, 4);
    cube.Upload(slots.data(), slots.data());
    GLint unit = -1;
    glGetUniformiv(m_shader.GetProgramID(), cube.GetLocation(), &unit);
    EXPECT_EQ(unit, 0);
}

TEST_F(ParameterTest, SetterOfAnotherTypeAssertsAndWritesNothing)
{
    // The last parameter in name order (u_vec4) ends the buffer: a mat4 written there
    // would run twelve slots past it.
    std::vector<uint32_t> values(m_material->GetSlotCount(), 0);
    ZvTest::ScriptedMessageBoxes boxes({TQ::Platform::MessageBoxResult::Cancel});
    const Parameter& last = *m_material->GetParameter(static_cast<int>(m_material->GetParameterCount() - 1));
    ASSERT_EQ(last.GetType(), Shader::TQ_FLOAT_VEC4);
    last.SetMat4(values.data(), glm::mat4(2.0f));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("GetType() == Shader::TQ_FLOAT_MAT4"), std::string::npos)
        << boxes.Shown()[0].text;
    EXPECT_EQ(values, std::vector<uint32_t>(m_material->GetSlotCount(), 0));

    last.SetVec4(values.data(), glm::vec4(1, 2, 3, 4));
    float written[4];
    std::memcpy(written, values.data() + last.GetOffset(), 16);
    EXPECT_EQ(written[3], 4.0f);
}
