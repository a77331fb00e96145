#pragma once

#include "projectfileio/Project.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace ProjectIO
{
// Sealing a standard project. Each function works on a fresh implementation of its
// own and refuses a project that is open anywhere. Outcomes that the user must see
// are shown as error messages.

// Writes "<name>_request.txt" into the output folder: the Base64 digest, ":", the
// Base64 public key of the project's key pair, without a line end. The request
// text, or empty when the project cannot be read or the file was not written.
std::string GenerateKey(const boost::filesystem::path& projectPath, const boost::filesystem::path& outputFolder);

// Signs with the authority's signature file, or self-signs when the path is empty.
bool Sign(const boost::filesystem::path& projectPath,
          const boost::filesystem::path& signaturePath = boost::filesystem::path());

// Encrypts with the user's key file; the project then opens with OpenProjectWithKey.
bool SignWithCustomKey(const boost::filesystem::path& projectPath);

// Whether the block file carries any of the three sealing flags.
bool IsProjectSigned(const boost::filesystem::path& projectPath);

// Whether the user's key file exists and holds exactly 32 bytes.
bool IsCustomKeyFileValid();
} // namespace ProjectIO
