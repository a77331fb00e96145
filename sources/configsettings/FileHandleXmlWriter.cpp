#include "configsettings/FileHandleXmlWriter.h"

void FileHandleXmlWriter::write(const void* data, size_t size)
{
    // After one failed piece the file is incomplete: stop writing to it.
    if (!m_succeeded || size == 0)
        return;
    if (m_file.Write(static_cast<const char*>(data), size))
        m_bytesWritten += size;
    else
        m_succeeded = false;
}
