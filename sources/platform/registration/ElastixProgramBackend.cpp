#include "platform/registration/RegistrationBackend.h"

#include "platform/knownfolders/KnownFolders.h"
#include "platform/registration/ElastixParameterFiles.h"
#include "platform/registration/PrivateFolder.h"
#include "platform/registration/ProgramRun.h"
#include "platform/registration/RegistrationImage.h"
#include "platform/registration/RegistrationImageFiles.h"

#include <boost/filesystem/operations.hpp>

#include <deque>
#include <fstream>
#include <vector>

namespace fs = boost::filesystem;

namespace
{
constexpr size_t kReportedLines = 4;
constexpr size_t kReportedLineLength = 300;

bool WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream file(path.string(), std::ios::binary);
    file << text;
    file.close();
    return !file.fail();
}

// The program's last words, for the log: the final lines of its output that say
// something, each cut to a readable length.
std::string LastLines(const fs::path& path)
{
    std::ifstream file(path.string());
    std::deque<std::string> lines;
    std::string line;
    while (std::getline(file, line))
    {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        if (line.size() > kReportedLineLength)
            line.resize(kReportedLineLength);
        lines.push_back(line);
        if (lines.size() > kReportedLines)
            lines.pop_front();
    }
    std::string joined;
    for (const std::string& kept : lines)
        joined += (joined.empty() ? "" : " / ") + kept;
    return joined;
}

// Runs the elastix program on the two images written as MetaImage files into a
// private folder, with the three stages as parameter files of its own, and reads
// the resampled moving image back. The folder goes with everything in it.
class ElastixProgramBackend final : public RegistrationBackend
{
public:
    explicit ElastixProgramBackend(std::string program) : m_program(std::move(program)) {}

    bool Register(const RegistrationImage& fixed, const RegistrationImage& moving, RegistrationImage& result,
                  std::string& error) override
    {
        using namespace RegistrationImageFiles;
        using ElastixParameterFiles::Stage;

        PrivateFolder folder(TQ::Platform::GetKnownFolder(TQ::Platform::KnownFolder::Temp), "zv-registration-");
        if (!folder.Valid())
        {
            error = "no private folder could be made under the temporary folder: " + folder.Error();
            return false;
        }
        const fs::path fixedFile = folder.Path() / "fixed.mha";
        const fs::path movingFile = folder.Path() / "moving.mha";
        if (!WriteImageFile(fixedFile.string(), fixed.geometry, fixed.samples.data(), SampleType::Float32, error) ||
            !WriteImageFile(movingFile.string(), moving.geometry, moving.samples.data(), SampleType::Float32,
                            error))
        {
            error = "the images could not be handed to elastix: " + error;
            return false;
        }

        std::vector<std::string> arguments = {"-f", fixedFile.string(), "-m", movingFile.string()};
        const std::pair<Stage, const char*> stages[] = {
            {Stage::Translation, "translation.txt"}, {Stage::Affine, "affine.txt"}, {Stage::BSpline, "bspline.txt"}};
        for (const auto& [stage, name] : stages)
        {
            const fs::path parameters = folder.Path() / name;
            if (!WriteText(parameters, ElastixParameterFiles::Text(stage, fixed.geometry.dimension)))
            {
                error = "the parameter file " + parameters.string() + " could not be written";
                return false;
            }
            arguments.insert(arguments.end(), {"-p", parameters.string()});
        }
        arguments.insert(arguments.end(), {"-out", folder.Path().string()});

        const fs::path output = folder.Path() / "output.txt";
        const ProgramRun run = RunProgram(m_program, arguments, output.string());
        if (!run.started)
        {
            error = "the elastix program \"" + m_program + "\" could not be started: " + run.error;
            return false;
        }
        if (!run.Succeeded())
        {
            const std::string said = LastLines(output);
            error = "elastix failed (" + run.error + ")" + (said.empty() ? "" : ": " + said);
            return false;
        }

        // The result of the last stage, on the fixed image's grid.
        const fs::path resultFile = folder.Path() / "result.2.mha";
        RegistrationImage read;
        std::string readError;
        if (!ReadImageSeries({resultFile.string()}, read, readError))
        {
            error = "the elastix result " + resultFile.string() + " does not read back: " + readError;
            return false;
        }
        if (read.geometry.dimension != fixed.geometry.dimension || read.geometry.size != fixed.geometry.size)
        {
            error = "the elastix result " + resultFile.string() + " does not have the fixed image's size";
            return false;
        }
        result = std::move(read);
        return true;
    }

private:
    std::string m_program;
};
} // namespace

std::shared_ptr<RegistrationBackend> MakeElastixProgramBackend(const std::string& program)
{
    return std::make_shared<ElastixProgramBackend>(program);
}
