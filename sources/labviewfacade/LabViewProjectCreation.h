#pragma once

#include <string>

class ExecutionDriver;

// Converts the dataset of a reference image file into the project
// outputFolder/name and lists it in the application's project library, running
// the driver's frames while the conversion works. False, with nothing created,
// for a file kind it cannot read; false when the conversion fails.
bool CreateLabViewProject(ExecutionDriver& driver, const std::string& name, const std::string& outputFolder,
                          const std::string& referenceFile, bool tiffFilesAreFrames);
