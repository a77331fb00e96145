#pragma once

#include "startup/IStateProcessor.h"

#include <cstdint>
#include <memory>

// The items whose payload has a fixed size and lands at fixed offsets of the
// world state's fixed record.
namespace FixedStateItems
{
enum class ValueKind : uint8_t
{
    Byte,
    Bool,
    U16,
    I32,
    U32,
    F32,
    F64,
};

// count values of one kind, stored at base (+ stride x user slot for per-user items).
struct Field
{
    ValueKind kind;
    uint32_t count;
    uint32_t base;
    uint32_t stride;
};

enum class Shape : uint8_t
{
    // The values straight into their offset.
    Value,
    // A matrix that is ignored when all its elements are 0.
    NonZeroMatrix,
    // A counted list of planes, the first ten of which are kept.
    PlaneList,
    // A user slot, then the fields into that user's elements; nothing is stored
    // for a slot above 31.
    UserValue,
    // A user slot and a bool that sets or clears the user's bit of a mask.
    UserBit,
};

struct Item
{
    uint32_t id;
    Shape shape;
    Field fields[2];
    uint32_t fieldCount;
};

// The fixed-size item of an id, or null.
const Item* Find(uint32_t id);
std::unique_ptr<IStateProcessor> Create(const Item& item, bool isGlobal);
} // namespace FixedStateItems
