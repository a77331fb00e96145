#include "ZovistaProcess.h"

#include "support/FileText.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>

#include <sys/wait.h>

namespace ZvTest
{
int RunZovista(const boost::filesystem::path& folder, const std::string& arguments, bool separateErrors,
               const std::string& logName)
{
    boost::filesystem::create_directories(folder / "home");
    // The software GL driver is unloaded at exit with state the leak checker
    // cannot attribute; the engine's own code is leak-checked in-process elsewhere.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 HOME='" + (folder / "home").string() +
                                "' XDG_CONFIG_HOME= XDG_DATA_HOME= " + "XDG_STATE_HOME= '" ZV_ZOVISTA_EXE "' " +
                                arguments + " > '" + (folder / logName).string() + "' " +
                                (separateErrors ? "2> '" + (folder / "errors.txt").string() + "'" : "2>&1");
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool RunPython(const boost::filesystem::path& folder, const std::string& script,
               const boost::filesystem::path& argument)
{
    const boost::filesystem::path file = folder / "write.py";
    WriteFile(file, script);
    const std::string command = std::string(ZV_PYTHON) + " '" + file.string() + "' '" + argument.string() + "'";
    return std::system(command.c_str()) == 0;
}
} // namespace ZvTest
