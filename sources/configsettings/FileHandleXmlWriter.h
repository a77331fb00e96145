#pragma once

#include "tqframework/tqfilesystem/FileHandle.h"

#include <pugixml.hpp>

// Hands pugixml's output to an open file and remembers whether any piece failed.
class FileHandleXmlWriter : public pugi::xml_writer
{
public:
    explicit FileHandleXmlWriter(TQ::FileHandle file) : m_file(std::move(file)) {}

    void write(const void* data, size_t size) override;

    bool Succeeded() const { return m_succeeded; }
    size_t BytesWritten() const { return m_bytesWritten; }

private:
    TQ::FileHandle m_file;
    bool m_succeeded = true;
    size_t m_bytesWritten = 0;
};
