#include "tqframework/profiler/ProfilerLog.h"

#include <imgui.h>

#include <cstring>

namespace
{
// The log window's filter; lives as long as the log.
ImGuiTextFilter& Filter()
{
    static ImGuiTextFilter s_filter;
    return s_filter;
}
} // namespace

void ProfilerLog::Draw(const char* title)
{
    ImGui::SetNextWindowSize(ImVec2(500.0f, 400.0f), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin(title))
    {
        ImGui::End();
        return;
    }
    if (ImGui::Button("Clear"))
        Clear();
    ImGui::SameLine();
    const bool copy = ImGui::Button("Copy");
    ImGui::SameLine();
    ImGuiTextFilter& filter = Filter();
    filter.Draw("Filter", ImGui::GetContentRegionAvail().x - 100.0f);
    ImGui::Separator();
    ImGui::BeginChild("scrolling", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_HorizontalScrollbar);
    if (copy)
        ImGui::LogToClipboard();

    const std::string text = GetText();
    if (filter.IsActive())
    {
        const char* begin = text.c_str();
        const char* const end = begin + text.size();
        while (begin < end)
        {
            const char* lineEnd = static_cast<const char*>(std::memchr(begin, '\n', static_cast<size_t>(end - begin)));
            if (!lineEnd)
                lineEnd = end;
            if (filter.PassFilter(begin, lineEnd))
                ImGui::TextUnformatted(begin, lineEnd);
            begin = lineEnd + 1;
        }
    }
    else
        ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());

    if (copy)
        ImGui::LogFinish();
    if (TakeScrollToBottom())
        ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
    ImGui::End();
}
