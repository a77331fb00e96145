#include "foundation/drawingmanager/DrawingNode.h"

StateSync::DrawingNodeRecord DrawingNode::ToRecord() const
{
    StateSync::DrawingNodeRecord record;
    const float values[10] = {position.x,    position.y,    position.z, orientation.x, orientation.y,
                              orientation.z, color.r,       color.g,    color.b,       size};
    for (int i = 0; i < 10; ++i)
        record.values[i] = values[i];
    record.flags = strokeId;
    record.first = command;
    record.second = brushType;
    return record;
}

DrawingNode DrawingNode::FromRecord(const StateSync::DrawingNodeRecord& record)
{
    const float* v = record.values;
    DrawingNode node;
    node.position = glm::vec3(v[0], v[1], v[2]);
    node.orientation = glm::vec3(v[3], v[4], v[5]);
    node.color = glm::vec3(v[6], v[7], v[8]);
    node.size = v[9];
    node.strokeId = record.flags;
    node.command = record.first;
    node.brushType = record.second;
    return node;
}
