#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"
#include "tqframework/tqfilesystem/MemoryFileAppenable.h"
#include "tqframework/tqfilesystem/MemoryFileNoCopy.h"
#include "tqframework/tqfilesystem/TQSerialisation.h"
#include "tqframework/tqfilesystem/TQSerialisationGLM.h"

#include <memory>
#include <string>

// The byte form of a database value: exactly what the typed serialisation writes
// for it. Decoding reads the stored bytes in place; a value too short for its kind
// throws the serialisation error.
namespace ProjectIO::DBValueCodec
{
template <typename T>
std::string Encode(const T& value)
{
    auto buffer = std::make_shared<TQ::MemoryFileAppenable>();
    TQSerialisation::Serialise(TQ::FileHandle(buffer, {}), value);
    return std::string(buffer->GetPointerConst(), buffer->GetSize());
}

template <typename T>
void Decode(const char* bytes, size_t size, T& value)
{
    // An empty value still needs a readable view so that the first read fails cleanly.
    static const char kNothing = 0;
    auto view = std::make_shared<TQ::MemoryFileNoCopy>(size ? bytes : &kNothing, size);
    TQSerialisation::Deserialise(TQ::FileHandle(view, {}), value);
}

// Counters stored as the four raw bytes of an int32, read back from the first four.
std::string EncodeRawInt(int32_t value);
// False when fewer than four bytes are stored.
bool DecodeRawInt(const std::string& bytes, int32_t& value);
} // namespace ProjectIO::DBValueCodec
