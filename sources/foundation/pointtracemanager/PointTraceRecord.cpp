#include "foundation/pointtracemanager/PointTraceManager.h"

#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqfilesystem/TQSerialisationGLM.h"

namespace TQSerialisation
{
void Transfer(Stream& stream, PointTraceManager::Trace& trace)
{
    Transfer(stream, trace.name);
    if (stream.IsWriting())
    {
        WriteInt(stream.GetFile(), static_cast<int32_t>(trace.pointMap.size()));
        for (auto& [frame, position] : trace.pointMap)
        {
            uint32_t frameCopy = frame;
            Transfer(stream, frameCopy);
            Transfer(stream, position);
        }
        return;
    }
    trace.pointMap.clear();
    const int32_t count = ReadCount(stream.GetFile());
    for (int32_t i = 0; i < count; ++i)
    {
        uint32_t frame = 0;
        glm::vec3 position(0.0f);
        Transfer(stream, frame);
        Transfer(stream, position);
        trace.pointMap.emplace(frame, position);
    }
}
} // namespace TQSerialisation
