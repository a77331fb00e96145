#pragma once

// Sends libtiff's warnings and errors to the log instead of libtiff's own output.
// Installed once per process; every caller of libtiff calls it first.
void InstallTiffLogHandlers();
