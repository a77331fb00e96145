#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace ZvTest
{
// Runs the zovista program as a user runs it, in a process of its own with a home
// of its own (folder/home): the arguments as a shell reads them, standard output and
// error into folder/log.txt, or with separateErrors standard output there and standard
// error into folder/errors.txt. Gives the exit status, -1 when it did not exit. Runs
// side by side in one home keep their output apart with logs of other names.
int RunZovista(const boost::filesystem::path& folder, const std::string& arguments, bool separateErrors = false,
               const std::string& logName = "log.txt");
// Runs a Python script written by the test with Debian's interpreter, the argument as
// its sys.argv[1]; true when it succeeded.
bool RunPython(const boost::filesystem::path& folder, const std::string& script,
               const boost::filesystem::path& argument);
} // namespace ZvTest
