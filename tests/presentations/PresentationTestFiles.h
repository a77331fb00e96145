#pragma once

#include "presentations/PresentationFile.h"
#include "presentations/PresentationSerialisation.h"

#include "support/FileText.h"
#include "support/MemoryFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace ZvTest
{
// The bytes of a fixture that tests/fixtures/presentations/make_presentations.py wrote.
inline std::string PresentationFixture(const std::string& name)
{
    const std::string bytes = ReadFile(boost::filesystem::path(ZV_PRESENTATION_FIXTURES) / name);
    EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
    return bytes;
}

inline std::string Contents(const TQ::FileHandle& handle)
{
    return handle.GetFile() ? std::string(handle.GetPointerConst(), handle.GetSize()) : std::string();
}

inline std::string WrittenPresentation(const PresentationFile& presentation)
{
    TQ::FileHandle out = NewMemoryHandle();
    TQSerialisation::WritePresentation(out, presentation);
    return Contents(out);
}

inline PresentationFile ReadPresentationBytes(const std::string& bytes)
{
    PresentationFile presentation;
    TQSerialisation::ReadPresentation(ViewHandle(bytes), presentation);
    return presentation;
}

// The what() of the std::exception the action throws, or "no exception".
inline std::string ExceptionText(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return "no exception";
}

inline std::string SerialisationError(const char* operation, int line)
{
    return std::string("IO Error. Failed on ") + operation + " in TQSerialisation.h line " + std::to_string(line);
}

// The exercise of a module's entry as its class, or null.
template <typename Exercise>
std::shared_ptr<Exercise> ExerciseAt(const LearningModule& module, size_t index)
{
    const auto entries = module.GetExercises();
    return index < entries.size() ? std::dynamic_pointer_cast<Exercise>(entries[index].exercise) : nullptr;
}
} // namespace ZvTest
