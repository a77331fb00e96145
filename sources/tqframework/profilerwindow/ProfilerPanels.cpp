#include "tqframework/profilerwindow/ProfilerPanels.h"

#include "misc/MemoryStatus.h"
#include "tqframework/profiler/FrameStatistics.h"
#include "tqframework/profiler/Profiler.h"
#include "tqframework/profilerwindow/GraphHistory.h"
#include "tqframework/profilerwindow/PoolGrid.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <string>

namespace ProfilerPanels
{
namespace
{
struct Figures
{
    int freeVideoMb = 0;
    int totalVideoMb = 0;
    int freePhysicalMb = 0;
    int totalPhysicalMb = 0;
    int processMb = 0;
    int reservedRamMb = 0;
    int cacheMb = 0;
};

// Video memory comes from the NVIDIA query, in KB; without it the figures are 0.
Figures ReadFigures()
{
    Figures figures;
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info"))
    {
        GLint freeKb = 0;
        GLint totalKb = 0;
        glGetIntegerv(GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, &freeKb);
        glGetIntegerv(GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX, &totalKb);
        figures.freeVideoMb = freeKb / 1024;
        figures.totalVideoMb = totalKb / 1024;
    }
    const MemoryStatus memory = GetMemoryStatus();
    figures.freePhysicalMb = static_cast<int>(memory.freePhysical >> 20);
    figures.totalPhysicalMb = static_cast<int>(memory.totalPhysical >> 20);
    figures.processMb = static_cast<int>(GetProcessMemoryUsage() >> 20);
    figures.reservedRamMb = static_cast<int>(Profiler::Instance().GetReservedRam() >> 20);
    figures.cacheMb = static_cast<int>(Profiler::Instance().GetReservedCache() >> 20);
    return figures;
}

void Row(const char* label, const char* format, ...) IM_FMTARGS(2);
void Row(const char* label, const char* format, ...)
{
    ImGui::TextUnformatted(label);
    ImGui::SameLine(260.0f);
    va_list args;
    va_start(args, format);
    ImGui::TextV(format, args);
    va_end(args);
}
} // namespace

void ApplyTheme()
{
    struct Entry
    {
        ImGuiCol colour;
        ImVec4 value;
    };
    static const Entry kTheme[] = {
        {ImGuiCol_Text, {0.80f, 0.80f, 0.83f, 1.00f}},
        {ImGuiCol_TextDisabled, {0.40f, 0.33f, 0.75f, 1.00f}},
        {ImGuiCol_WindowBg, {0.05f, 0.05f, 0.06f, 1.00f}},
        {ImGuiCol_ChildBg, {0.07f, 0.07f, 0.09f, 1.00f}},
        {ImGuiCol_PopupBg, {0.08f, 0.08f, 0.08f, 0.94f}},
        {ImGuiCol_Border, {0.09f, 0.17f, 0.04f, 0.55f}},
        {ImGuiCol_BorderShadow, {0.47f, 0.44f, 0.35f, 0.00f}},
        {ImGuiCol_FrameBg, {0.18f, 0.18f, 0.18f, 1.00f}},
        {ImGuiCol_FrameBgHovered, {0.30f, 0.28f, 0.38f, 1.00f}},
        {ImGuiCol_FrameBgActive, {0.56f, 0.56f, 0.58f, 1.00f}},
        {ImGuiCol_TitleBg, {0.24f, 0.36f, 0.24f, 1.00f}},
        {ImGuiCol_TitleBgActive, {0.14f, 0.30f, 0.13f, 1.00f}},
        {ImGuiCol_TitleBgCollapsed, {1.00f, 0.98f, 0.95f, 0.75f}},
        {ImGuiCol_MenuBarBg, {0.09f, 0.11f, 0.12f, 1.00f}},
        {ImGuiCol_ScrollbarBg, {0.10f, 0.09f, 0.12f, 1.00f}},
        {ImGuiCol_ScrollbarGrab, {0.80f, 0.80f, 0.83f, 0.31f}},
        {ImGuiCol_ScrollbarGrabHovered, {0.56f, 0.56f, 0.58f, 1.00f}},
        {ImGuiCol_ScrollbarGrabActive, {0.41f, 0.41f, 0.41f, 1.00f}},
        {ImGuiCol_CheckMark, {0.06f, 1.00f, 0.00f, 0.77f}},
        {ImGuiCol_SliderGrab, {0.80f, 0.80f, 0.83f, 0.31f}},
        {ImGuiCol_SliderGrabActive, {0.63f, 0.63f, 0.63f, 1.00f}},
        {ImGuiCol_Button, {0.09f, 0.35f, 0.12f, 1.00f}},
        {ImGuiCol_ButtonHovered, {0.18f, 0.57f, 0.22f, 1.00f}},
        {ImGuiCol_ButtonActive, {0.56f, 0.56f, 0.58f, 1.00f}},
        {ImGuiCol_Header, {0.17f, 0.24f, 0.17f, 1.00f}},
        {ImGuiCol_HeaderHovered, {0.56f, 0.56f, 0.58f, 1.00f}},
        {ImGuiCol_HeaderActive, {0.06f, 0.05f, 0.07f, 1.00f}},
        {ImGuiCol_Separator, {0.56f, 0.56f, 0.58f, 1.00f}},
        {ImGuiCol_SeparatorHovered, {0.24f, 0.23f, 0.29f, 1.00f}},
        {ImGuiCol_SeparatorActive, {0.56f, 0.56f, 0.58f, 1.00f}},
        {ImGuiCol_ResizeGrip, {0.00f, 0.00f, 0.00f, 0.00f}},
        {ImGuiCol_ResizeGripHovered, {0.56f, 0.56f, 0.58f, 1.00f}},
        {ImGuiCol_ResizeGripActive, {0.06f, 0.05f, 0.07f, 1.00f}},
        {ImGuiCol_PlotLines, {0.40f, 0.39f, 0.38f, 0.63f}},
        {ImGuiCol_PlotLinesHovered, {0.25f, 1.00f, 0.00f, 1.00f}},
        {ImGuiCol_PlotHistogram, {0.40f, 0.39f, 0.38f, 0.63f}},
        {ImGuiCol_PlotHistogramHovered, {0.25f, 1.00f, 0.00f, 1.00f}},
        {ImGuiCol_TextSelectedBg, {0.25f, 1.00f, 0.00f, 0.43f}},
        {ImGuiCol_ModalWindowDimBg, {1.00f, 0.98f, 0.95f, 0.73f}},
        {ImGuiCol_DragDropTarget, {1.00f, 1.00f, 0.00f, 0.90f}},
        {ImGuiCol_NavHighlight, {0.26f, 0.59f, 0.98f, 1.00f}},
        {ImGuiCol_NavWindowingHighlight, {1.00f, 1.00f, 1.00f, 0.70f}},
    };
    ImGuiStyle& style = ImGui::GetStyle();
    for (const Entry& entry : kTheme)
        style.Colors[entry.colour] = entry.value;
}

void DrawStats()
{
    const FrameStatistics& frames = FrameStatistics::GetInstance();
    const Figures figures = ReadFigures();
    ImGui::Begin("Stats");
    Row("Drawcall count", "%d", frames.GetLastDrawCalls());
    Row("Triangles", "%d", frames.GetLastTriangles());
    Row("FPS", "%f", frames.GetFPS());
    Row("VRAM Free, MB", "%d / %d", figures.freeVideoMb, figures.totalVideoMb);
    Row("RAM Physical Free, MB", "%d / %d", figures.freePhysicalMb, figures.totalPhysicalMb);
    Row("RAM used by current process , MB", "%d", figures.processMb);
    Row("RAM reserved, MB", "%d", figures.reservedRamMb);
    Row("Cache size reserved, MB", "%d", figures.cacheMb);
    ImGui::End();
}

void DrawGraphs()
{
    GraphHistory& history = GraphHistory::Instance();
    Figures figures;
    bool sampled = false;
    history.Update(ImGui::GetTime(), [&] {
        figures = ReadFigures();
        sampled = true;
        return std::array<float, GraphHistory::SeriesCount>{
            FrameStatistics::GetInstance().GetFPS(),   static_cast<float>(figures.freeVideoMb),
            static_cast<float>(figures.freePhysicalMb), static_cast<float>(figures.processMb),
            static_cast<float>(figures.cacheMb),        static_cast<float>(figures.reservedRamMb)};
    });
    if (!sampled)
        figures = ReadFigures();

    const int offset = static_cast<int>(history.WriteIndex());
    const int count = static_cast<int>(GraphHistory::kLength);
    const float totalPhysical = static_cast<float>(figures.totalPhysicalMb);
    auto plot = [&](const char* label, GraphHistory::Series series, float maximum, float height) {
        ImGui::PlotLines(label, history.Values(series), count, offset, nullptr, 0.0f, maximum, ImVec2(0.0f, height));
    };
    ImGui::Begin("Graphs");
    plot("FPS", GraphHistory::FramesPerSecond, 90.0f, 80.0f);
    plot("Free VRAM", GraphHistory::FreeVideoMemory, static_cast<float>(figures.totalVideoMb), 80.0f);
    plot("Free Physical RAM", GraphHistory::FreePhysicalMemory, totalPhysical, 120.0f);
    plot("Used by current process RAM", GraphHistory::ProcessMemory, totalPhysical, 150.0f);
    plot("Reserved RAM", GraphHistory::ReservedRam, totalPhysical, 150.0f);
    plot("Cache", GraphHistory::ReservedCache, totalPhysical, 150.0f);
    ImGui::End();
}

void DrawThreadPools()
{
    struct Look
    {
        const char* label;
        ImVec4 colour;
    };
    static const Look kLooks[] = {
        {"Waiting", {0.255f, 0.255f, 0.255f, 1.0f}},
        {"Working", {0.512f, 0.948f, 0.462f, 1.0f}},
        {"Throttled", {0.587f, 0.600f, 0.085f, 1.0f}},
    };

    const auto pools = Profiler::Instance().GetThreadPools();
    const auto states = Profiler::Instance().GetThreadStates();
    for (const auto& [name, threads] : pools)
    {
        const std::string title = "Threadpool " + name + " ";
        ImGui::Begin(title.c_str());
        const size_t columns = PoolGrid::Columns(threads.size());
        for (size_t i = 0; i < threads.size(); ++i)
        {
            const auto found = states.find(threads[i]);
            const uint8_t state = found != states.end() && found->second < 3 ? found->second : uint8_t{Profiler::Waiting};
            const Look& look = kLooks[state];
            ImGui::PushID(static_cast<int>(i));
            ImGui::PushStyleColor(ImGuiCol_Button, look.colour);
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, look.colour);
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, look.colour);
            ImGui::Button(look.label, ImVec2(60.0f, 60.0f));
            ImGui::PopStyleColor(3);
            ImGui::PopID();
            if (PoolGrid::NextOnSameRow(i, columns))
                ImGui::SameLine();
        }
        ImGui::End();
    }
}
} // namespace ProfilerPanels
