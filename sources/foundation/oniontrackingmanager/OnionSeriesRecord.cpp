#include "foundation/oniontrackingmanager/OnionTrackingManager.h"

#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqfilesystem/TQSerialisationGLM.h"

namespace TQSerialisation
{
void Transfer(Stream& stream, OnionTrackingManager::OnionPointSeries& series)
{
    Transfer(stream, series.m_color);
    if (stream.IsReading())
        series.m_framePositions.clear();
    Transfer(stream, series.m_framePositions);
}
} // namespace TQSerialisation
