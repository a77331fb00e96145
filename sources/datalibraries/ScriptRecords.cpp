#include "datalibraries/ScriptRecords.h"

#include "datalibraries/RecordFile.h"

using DataLibraries::ReadRecordString;
using DataLibraries::WriteRecordString;

void PythonScriptRecord::Read(const TQ::FileHandle& file)
{
    ReadRecordString(file, name);
    ReadRecordString(file, path);
}

void PythonScriptRecord::Write(const TQ::FileHandle& file) const
{
    WriteRecordString(file, name);
    WriteRecordString(file, path);
}

void TeleprompterScriptRecord::Read(const TQ::FileHandle& file)
{
    ReadRecordString(file, name);
    ReadRecordString(file, path);
    ReadRecordString(file, reserved);
}

void TeleprompterScriptRecord::Write(const TQ::FileHandle& file) const
{
    WriteRecordString(file, name);
    WriteRecordString(file, path);
    WriteRecordString(file, reserved);
}
