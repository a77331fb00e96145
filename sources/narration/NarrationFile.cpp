#include "narration/NarrationFile.h"

#include "tqframework/tqfilesystem/MemoryFileAppenable.h"

#include <memory>

TQ::FileHandle NarrationFile::NewStream()
{
    return TQ::FileHandle(std::make_shared<TQ::MemoryFileAppenable>(), boost::filesystem::path());
}

NarrationFile::Narration::Narration() : recording(NewStream())
{
}

NarrationFile::NarrationFile() : preview(NewStream())
{
}
