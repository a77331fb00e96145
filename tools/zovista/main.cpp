#include "ConsoleLog.h"
#include "ConvertCommand.h"
#include "LinkCommand.h"
#include "RenderCommand.h"
#include "RoomCommand.h"
#include "ViewCommand.h"
#include "foundation/voxels/DICOMCodecs.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
void PrintUsage(std::FILE* out)
{
    std::fprintf(out,
                 "Usage: zovista <command> [arguments]\n\n"
                 "Commands:\n"
                 "  convert [<input>...] --out <folder> [--name <name>]\n"
                 "      Converts image files, or a folder of them, into a project in <folder>;\n"
                 "      zovista convert --help lists the kinds it reads.\n"
                 "      Without an input, a generated 512 x 512 x 256 16-bit sample is converted.\n"
                 "  render <project> --out <png> [--size WxH] [--mode <mode>] [--room]\n"
                 "      Renders the project off screen (1280 x 720 unless --size says otherwise)\n"
                 "      and writes the picture as a PNG file; --room draws the room around it.\n"
                 "      Exits with 3 when blocks of the project could not be read (the picture\n"
                 "      shows the rest), and with 1, writing no picture, when none could.\n"
                 "  view <project> [--mode <mode>]\n"
                 "      Shows the project in a window until the window is closed.\n"
                 "  link <link>\n"
                 "      Hands a zovista: link to the engine running for this user;\n"
                 "      zovista link --help lists the links it takes.\n"
                 "  room [--name <name>] [--port <port>] [--code <code>]\n"
                 "      Runs a shared room until Ctrl+C: prints its code and addresses, then\n"
                 "      a line for each user who joins or leaves.\n"
                 "  Modes: emission, mip, surface, cinematic, slice; without --mode the project's\n"
                 "  own render settings are used.\n");
}
} // namespace

int main(int argc, char** argv)
{
    InstallConsoleLog();
    const DICOMCodecs::Scope dicomCodecs;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help")
    {
        PrintUsage(arguments.empty() ? stderr : stdout);
        return arguments.empty() ? 2 : 0;
    }
    const std::string command = arguments[0];
    arguments.erase(arguments.begin());
    if (command == "convert")
        return RunConvert(arguments);
    if (command == "render")
        return RunRender(arguments);
    if (command == "link")
        return RunLink(arguments);
    if (command == "room")
        return RunRoom(arguments);
    if (command == "view")
        return RunView(arguments);
    std::fprintf(stderr, "zovista: unknown command \"%s\"\n\n", command.c_str());
    PrintUsage(stderr);
    return 2;
}
