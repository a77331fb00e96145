#include "core/Core.h"

#include "core/CoreCaptureHost.h"
#include "core/CoreCardCaptureSource.h"
#include "core/CoreCardRestoreHost.h"
#include "core/CoreMenuHost.h"
#include "core/CoreProjectHost.h"
#include "core/CoreProjectViewHost.h"
#include "core/CoreVirtualDisplayHost.h"
#include "core/CoreVRSelectorHost.h"
#include "menustates/MenuStateMachine.h"
#include "support/gl/FullCoreGLTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Which operations of the host interfaces still answer with the interface's neutral
// default, read from the sources the test was built from. The table below is the
// list: wiring an answer, or leaving a new operation neutral, changes a line of it.
namespace
{
namespace stdfs = std::filesystem;

// Every host interface Core answers, the header that declares it and the adapter of
// Core that answers it.
struct HostAdapter
{
    const char* interfaceName;
    const char* interfaceHeader;
    const char* adapterName;
    const char* adapterHeader;
};

const HostAdapter kAdapters[] = {
    {"IMenuHost", "menustates/MenuHost.h", "CoreMenuHost", "core/CoreMenuHost.h"},
    {"IProjectViewHost", "menustates/MenuHost.h", "CoreProjectViewHost", "core/CoreProjectViewHost.h"},
    {"ICardRestoreHost", "datalibraries/CardRestoreHost.h", "CoreCardRestoreHost", "core/CoreCardRestoreHost.h"},
    {"ICardCaptureSource", "datalibraries/CardManager.h", "CoreCardCaptureSource", "core/CoreCardCaptureSource.h"},
    {"IProjectHost", "projects/IProjectHost.h", "CoreProjectHost", "core/CoreProjectHost.h"},
    {"IVRSelectorHost", "vrselector/VRSelectorHost.h", "CoreVRSelectorHost", "core/CoreVRSelectorHost.h"},
    {"ICaptureHost", "capture/CaptureHost.h", "CoreCaptureHost", "core/CoreCaptureHost.h"},
    {"IVirtualDisplayHost", "virtualdisplay/VirtualDisplayHost.h", "CoreVirtualDisplayHost",
     "core/CoreVirtualDisplayHost.h"},
    {"IMainMenuHost", "menustates/mainmenu/MainMenuHost.h", "CoreMainMenuHost", "core/CoreMainMenuHost.h"},
    {"IKeyFrameHost", "keyframes/KeyFrameHost.h", "CoreKeyFrameHost", "core/CoreKeyFrameHost.h"},
    {"IAudioSceneHost", "audio/AudioSceneHost.h", "CoreAudioSceneHost", "core/CoreAudioSceneHost.h"},
    {"IExerciseHost", "learningmodules/IExerciseHost.h", "CoreExerciseHost", "core/CoreExerciseHost.h"},
    {"IHudHost", "inworld/HudHost.h", "CoreHudHost", "core/CoreHudHost.h"},
    {"IPromptPresenter", "inworld/ConfirmationPrompt.h", "CorePromptPresenter", "core/CorePromptPresenter.h"},
    {"IDisplayViews", "inworld/DisplayViews.h", "CoreDisplayViews", "core/CoreDisplayViews.h"},
    {"INarrationHost", "narration/player/NarrationHost.h", "CoreNarrationHost", "core/CoreNarrationHost.h"},
    {"IPresentationHost", "presentations/player/PresentationHost.h", "CorePresentationHost",
     "core/CorePresentationHost.h"},
    {"IRoomHost", "room/IRoomHost.h", "CoreRoomHost", "core/CoreRoomHost.h"},
    {"ISettingsHost", "menustates/config/SettingsHost.h", "CoreSettingsHost", "core/CoreSettingsHost.h"},
    {"IImageRenderHost", "inworld/ImageRender.h", "CoreImageRenderHost", "core/CoreImageRenderHost.h"},
    {"ITeleprompterHost", "inworld/Teleprompter.h", "CoreTeleprompterHost", "core/CoreTeleprompterHost.h"},
    {"IDroneCameraHost", "inworld/DroneCamera.h", "CoreDroneCameraHost", "core/CoreDroneCameraHost.h"},
    {"ITabletHost", "inworld/TabletHost.h", "CoreTabletHost", "core/CoreTabletHost.h"},
    {"ISlidesHost", "slides/SlidesHost.h", "CoreSlidesHost", "core/CoreSlidesHost.h"},
    {"IPodiumHost", "inworld/PodiumHost.h", "CorePodiumHost", "core/CorePodiumHost.h"},
};

// An operation that still answers neutrally, and what will answer it: a class, or a
// class's operation where the class exists without it.
struct NeutralAnswer
{
    const char* interfaceName;
    const char* operation;
    const char* waitsFor;
};

const NeutralAnswer kStillNeutral[] = {
};

std::string ReadSource(const stdfs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text without comments; string and character literals are kept whole.
std::string StripComments(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '"' || c == '\'')
        {
            const size_t start = i;
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\')
                    ++i;
            out.append(text, start, i - start + 1);
        }
        else if (text.compare(i, 2, "//") == 0)
        {
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
            out += '\n';
        }
        else if (text.compare(i, 2, "/*") == 0)
        {
            i = text.find("*/", i + 2);
            if (i == std::string::npos)
                break;
            ++i;
        }
        else
            out += c;
    }
    return out;
}

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Where the definition of the class opens (the position after its '{'), or npos when
// the text only names or declares it. base receives what stands between name and '{'.
size_t FindClassDefinition(const std::string& text, const std::string& name, std::string* base = nullptr)
{
    for (const char* keyword : {"class ", "struct "})
    {
        const std::string needle = std::string(keyword) + name;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        {
            const size_t end = at + needle.size();
            if ((at > 0 && IsIdentifierChar(text[at - 1])) || (end < text.size() && IsIdentifierChar(text[end])))
                continue;
            const size_t stop = text.find_first_of(";{", end);
            if (stop == std::string::npos || text[stop] != '{')
                continue;
            if (base)
                *base = text.substr(end, stop - end);
            return stop + 1;
        }
    }
    return std::string::npos;
}

std::string ClassBody(const std::string& text, const std::string& name)
{
    size_t i = FindClassDefinition(text, name);
    if (i == std::string::npos)
        return {};
    const size_t start = i;
    for (int depth = 1; i < text.size() && depth > 0; ++i)
        depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
    return text.substr(start, i - 1 - start);
}

struct Declaration
{
    std::string text;
    bool hasBody = false;
};

// The member declarations of a class body, each up to its ';' or its inline body.
std::vector<Declaration> Declarations(const std::string& body)
{
    std::vector<Declaration> declarations;
    std::string current;
    for (size_t i = 0; i < body.size(); ++i)
    {
        const char c = body[i];
        if (c == ';' || c == '{')
        {
            declarations.push_back({current, c == '{'});
            current.clear();
            for (int depth = c == '{' ? 1 : 0; depth > 0 && ++i < body.size();)
                depth += body[i] == '{' ? 1 : body[i] == '}' ? -1 : 0;
        }
        else
            current += c;
    }
    for (Declaration& declaration : declarations)
    {
        std::string& text = declaration.text;
        for (const char* access : {"public:", "protected:", "private:"})
            for (size_t at = text.find(access); at != std::string::npos; at = text.find(access))
                text.erase(at, std::string(access).size());
        text.erase(0, text.find_first_not_of(" \t\r\n"));
    }
    return declarations;
}

// The name before the first parenthesis; empty for a declaration without one.
std::string OperationName(const std::string& declaration)
{
    const size_t open = declaration.find('(');
    if (open == std::string::npos)
        return {};
    size_t end = open;
    while (end > 0 && std::isspace(static_cast<unsigned char>(declaration[end - 1])))
        --end;
    size_t start = end;
    while (start > 0 && (IsIdentifierChar(declaration[start - 1]) || declaration[start - 1] == '~'))
        --start;
    return declaration.substr(start, end - start);
}

bool HasWord(const std::string& text, const std::string& word)
{
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
    {
        const size_t end = at + word.size();
        if ((at == 0 || !IsIdentifierChar(text[at - 1])) && (end >= text.size() || !IsIdentifierChar(text[end])))
            return true;
    }
    return false;
}

class Sources
{
public:
    explicit Sources(stdfs::path root) : m_root(std::move(root)) {}

    const std::string& Text(const std::string& relative)
    {
        auto found = m_texts.find(relative);
        if (found == m_texts.end())
            found = m_texts.emplace(relative, StripComments(ReadSource(m_root / relative))).first;
        return found->second;
    }

    // The operations whose inline default the interface's own body holds.
    std::vector<std::string> Defaults(const HostAdapter& row)
    {
        std::vector<std::string> names;
        for (const Declaration& d : Declarations(ClassBody(Text(row.interfaceHeader), row.interfaceName)))
        {
            const std::string name = OperationName(d.text);
            if (d.hasBody && d.text.rfind("virtual", 0) == 0 && !name.empty() && name[0] != '~' &&
                std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
        return names;
    }

    std::set<std::string> Overrides(const HostAdapter& row)
    {
        std::set<std::string> names;
        for (const Declaration& d : Declarations(ClassBody(Text(row.adapterHeader), row.adapterName)))
            if (HasWord(d.text, "override"))
                names.insert(OperationName(d.text));
        return names;
    }

    // The interfaces the adapter's class derives from.
    std::set<std::string> Bases(const HostAdapter& row)
    {
        std::string base;
        FindClassDefinition(Text(row.adapterHeader), row.adapterName, &base);
        std::set<std::string> names;
        std::istringstream words(base);
        for (std::string word; words >> word;)
        {
            word.erase(std::remove(word.begin(), word.end(), ','), word.end());
            if (word != ":" && word != "public" && word != "final" && !word.empty())
                names.insert(word);
        }
        return names;
    }

    // The header that defines the class, or empty when no header does.
    std::string DefiningHeader(const std::string& name)
    {
        for (const stdfs::directory_entry& entry : stdfs::recursive_directory_iterator(m_root))
        {
            if (!entry.is_regular_file() || entry.path().extension() != ".h")
                continue;
            const std::string relative = stdfs::relative(entry.path(), m_root).string();
            if (FindClassDefinition(Text(relative), name) != std::string::npos)
                return relative;
        }
        return {};
    }

private:
    stdfs::path m_root;
    std::map<std::string, std::string> m_texts;
};

class NeutralAnswersTest : public ZvTest::FullCoreGLTest
{
};

TEST_F(NeutralAnswersTest, CoreAnswersEveryHostOperationWhoseClassHasLanded)
{
    // The adapters Core hands its managers are the ones the table reads.
    Core core(glm::ivec2(96, 96));
    ASSERT_NE(core.GetMenuStateMachine(), nullptr);
    EXPECT_EQ(&core.GetMenuStateMachine()->GetHost(), static_cast<IMenuHost*>(core.GetMenuHost()));
    EXPECT_EQ(&core.GetMenuStateMachine()->GetProjectViewHost(),
              static_cast<IProjectViewHost*>(core.GetProjectViewHost()));
    for (const void* adapter :
         {static_cast<const void*>(core.GetCardRestoreHost()), static_cast<const void*>(core.GetCardCaptureSource()),
          static_cast<const void*>(core.GetProjectHost()), static_cast<const void*>(core.GetVRSelectorHost()),
          static_cast<const void*>(core.GetCaptureHost()), static_cast<const void*>(core.GetVirtualDisplayHost())})
        EXPECT_NE(adapter, nullptr);

    Sources sources(ZV_SOURCE_DIR);
    std::vector<std::string> neutral;
    std::map<std::string, std::set<std::string>> interfacesOf;
    for (const HostAdapter& row : kAdapters)
    {
        SCOPED_TRACE(row.adapterName);
        const std::vector<std::string> defaults = sources.Defaults(row);
        ASSERT_FALSE(ClassBody(sources.Text(row.interfaceHeader), row.interfaceName).empty()) << row.interfaceName;
        ASSERT_FALSE(ClassBody(sources.Text(row.adapterHeader), row.adapterName).empty()) << row.adapterName;
        const std::set<std::string> overrides = sources.Overrides(row);
        for (const std::string& operation : defaults)
            if (!overrides.count(operation))
                neutral.push_back(std::string(row.interfaceName) + "::" + operation);
        interfacesOf[row.adapterName].insert(row.interfaceName);
    }

    // The table, and nothing else, is what still answers neutrally.
    std::vector<std::string> listed;
    for (const NeutralAnswer& answer : kStillNeutral)
        listed.push_back(std::string(answer.interfaceName) + "::" + answer.operation);
    std::sort(neutral.begin(), neutral.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(neutral, listed);

    // Each adapter answers the interfaces the table gives it, and no more than two.
    for (const auto& [adapter, interfaces] : interfacesOf)
    {
        const HostAdapter& row = *std::find_if(std::begin(kAdapters), std::end(kAdapters),
                                               [&](const HostAdapter& r) { return adapter == r.adapterName; });
        EXPECT_EQ(sources.Bases(row), interfaces) << adapter;
        EXPECT_LE(interfaces.size(), 2u) << adapter;
    }

    // What a neutral answer waits for has not landed.
    for (const NeutralAnswer& answer : kStillNeutral)
    {
        const std::string waitsFor = answer.waitsFor;
        const size_t colons = waitsFor.find("::");
        const std::string className = waitsFor.substr(0, colons);
        const std::string header = sources.DefiningHeader(className);
        if (colons == std::string::npos)
        {
            EXPECT_EQ(header, "") << className << " has landed: " << answer.interfaceName
                                  << "::" << answer.operation << " can be answered";
            continue;
        }
        const std::string member = waitsFor.substr(colons + 2);
        ASSERT_NE(header, "") << className << " is gone; " << answer.interfaceName << "::" << answer.operation
                              << " waits for it";
        bool declared = false;
        for (const Declaration& d : Declarations(ClassBody(sources.Text(header), className)))
            declared = declared || OperationName(d.text) == member;
        EXPECT_FALSE(declared) << waitsFor << " has landed: " << answer.interfaceName << "::" << answer.operation
                               << " can be answered";
    }
}
} // namespace
