#include "presentations/PresentationFile.h"

#include "foundation/voxels/raster/Raster.h"
#include "foundation/voxels/raster/RasterSerialisation.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"

Raster PresentationFile::Narration::GetRaster() const
{
    Raster thumbnail;
    if (!narrationThumbnail.Valid() || narrationThumbnail.GetSize() == 0)
        return thumbnail;
    // The handle is shared with copies of the item: it is left at its start, so that
    // the next reader, and the next call, sees the whole picture.
    narrationThumbnail.Seek(0);
    TQSerialisation::Deserialise(narrationThumbnail, thumbnail);
    narrationThumbnail.Seek(0);
    return thumbnail;
}
