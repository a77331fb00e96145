// libFuzzer entry point for the PVR texture reader: any file must fill a texture
// or be refused before anything reaches the driver that the file's bytes do not
// hold. Needs a display for its OpenGL context (run it under xvfb-run).
#include "FuzzSupport.h"

#include "platform/glwindow/GLWindow.h"
#include "tqframework/tqfilesystem/MemoryFile.h"
#include "tqframework/tqtexture/PVRReader.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static TQ::Platform::GLWindow window;
    if (!window.Create(TQ::Platform::GLWindow::Options{}))
    {
        std::fprintf(stderr, "no OpenGL context (run under xvfb-run)\n");
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The lowest bit of the last byte asks for sRGB, as colour maps and pictures differ.
    const bool sRGB = size > 0 && (data[size - 1] & 1) != 0;
    const TQ::FileHandle file(std::make_shared<TQ::MemoryFile>(reinterpret_cast<const char*>(data), size), "fuzz.pvr");
    PVRReader::Read(TQ::Texture::Create(), file, sRGB);
    return 0;
}
