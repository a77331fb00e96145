#include "foundation/measuringtoolmanager/MeasuringToolManager.h"

#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqfilesystem/TQSerialisationGLM.h"

namespace TQSerialisation
{
void Transfer(Stream& stream, MeasuringToolManager::Anchor& anchor)
{
    Transfer(stream, anchor.position);
    Transfer(stream, anchor.segmentLength);
    Transfer(stream, anchor.totalLength);
}

void Transfer(Stream& stream, MeasuringToolManager::AngleAnchor& angle)
{
    Transfer(stream, angle.position);
    Transfer(stream, angle.ref1);
    Transfer(stream, angle.ref2);
    Transfer(stream, angle.angle);
}
} // namespace TQSerialisation
