// Writes the project's PVR version 3 textures from PNG files it draws or from
// generated pixels, so that every texture asset is made here.
//
// Usage: zv_pvrwriter [--mipmaps] [--srgb] <output.pvr> <source>
//   png <file.png>                               one image
//   cube <+x.png> <-x.png> <+y.png> <-y.png> <+z.png> <-z.png>   a cube map
//   solid <width>x<height> <RRGGBBAA>             one colour
//   checker <width>x<height> <cell> <RRGGBBAA> <RRGGBBAA>

#include "PVRWriter.h"

#include "tqframework/tqfilesystem/DiskFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: zv_pvrwriter [--mipmaps] [--srgb] <output.pvr> "
                         "(png <file> | cube <6 files> | solid <W>x<H> <RRGGBBAA> | "
                         "checker <W>x<H> <cell> <RRGGBBAA> <RRGGBBAA>)\n");
    return 2;
}

bool ParseNumber(const char* text, unsigned long limit, uint32_t& value)
{
    char* end = nullptr;
    const unsigned long number = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || number == 0 || number > limit)
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

bool ParseSize(const std::string& text, uint32_t& width, uint32_t& height)
{
    const size_t x = text.find('x');
    return x != std::string::npos && ParseNumber(text.substr(0, x).c_str(), 16384, width) &&
           ParseNumber(text.substr(x + 1).c_str(), 16384, height);
}

bool ParseColour(const char* text, uint32_t& rgba)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    if (std::strlen(text) != 8 || *end != '\0')
        return false;
    rgba = static_cast<uint32_t>(value);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    bool mipmaps = false;
    bool sRGB = false;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] == '-'; ++arg)
    {
        if (std::strcmp(argv[arg], "--mipmaps") == 0)
            mipmaps = true;
        else if (std::strcmp(argv[arg], "--srgb") == 0)
            sRGB = true;
        else
            return Usage();
    }
    if (argc - arg < 2)
        return Usage();
    const std::string output = argv[arg++];
    const std::string source = argv[arg++];
    const int rest = argc - arg;

    std::vector<RgbaImage> faces;
    std::string error;
    if (source == "png" || source == "cube")
    {
        if (rest != (source == "png" ? 1 : 6))
            return Usage();
        for (; arg < argc; ++arg)
        {
            RgbaImage image;
            if (!PVRWriter::ReadPng(argv[arg], image, error))
            {
                std::fprintf(stderr, "zv_pvrwriter: %s\n", error.c_str());
                return 1;
            }
            faces.push_back(std::move(image));
        }
    }
    else if (source == "solid" || source == "checker")
    {
        uint32_t width = 0, height = 0, cell = 1, first = 0, second = 0;
        const bool solid = source == "solid";
        if (rest != (solid ? 2 : 4) || !ParseSize(argv[arg], width, height))
            return Usage();
        if (solid ? !ParseColour(argv[arg + 1], first)
                  : !ParseNumber(argv[arg + 1], 16384, cell) || !ParseColour(argv[arg + 2], first) ||
                        !ParseColour(argv[arg + 3], second))
            return Usage();
        faces.push_back(solid ? RgbaImage::Solid(width, height, first)
                              : RgbaImage::Checker(width, height, cell, first, second));
    }
    else
        return Usage();

    const TQ::FileHandle file(std::make_shared<TQ::DiskFile>(output, TQ::IFile::FILE_WRITE), output);
    if (!PVRWriter::Write(file, faces, mipmaps, sRGB, error))
    {
        std::fprintf(stderr, "zv_pvrwriter: %s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
