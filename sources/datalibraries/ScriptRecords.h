#pragma once

#include <string>

namespace TQ
{
class FileHandle;
}

// One script of the Python library. Its file is the name followed by ".py" in the
// folder "pythonScripts"; path is what the caller gave with the script (or
// "pythonScripts/" and the name for a script found in the folder), kept as it is.
struct PythonScriptRecord
{
    std::string name;
    std::string path;

    // The two strings, in this order.
    void Read(const TQ::FileHandle& file);
    void Write(const TQ::FileHandle& file) const;
};

// One script of the teleprompter library. Its file is the name followed by ".txt"
// in the folder "scripts"; path is the file's relative path when the record was
// made, not updated by a rename; reserved is written empty and kept as read.
struct TeleprompterScriptRecord
{
    std::string name;
    std::string path;
    std::string reserved;

    // The three strings, in this order.
    void Read(const TQ::FileHandle& file);
    void Write(const TQ::FileHandle& file) const;
};
