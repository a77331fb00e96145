#include "projectfileio/ProjectSigning.h"

#include "misc/Base64.h"
#include "projectfileio/CustomKeyFile.h"
#include "projectfileio/MetadataRestore.h"
#include "projectfileio/OpenProjectRegistry.h"
#include "projectfileio/ProjectCreation.h"
#include "projectfileio/ProjectImplStandard.h"
#include "projectfileio/ProjectKeyPair.h"
#include "projectfileio/ProjectOpening.h"
#include "projectfileio/SigningKeys.h"
#include "tqframework/logging/Logging.h"
#include "tqframework/tqassert.h"
#include "tqframework/tqfilesystem/FileSystem.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace ProjectIO
{
namespace fs = boost::filesystem;

namespace
{
// A signature file is four Base64 fields of at most 88 characters; anything much
// longer is not one and is not read.
constexpr size_t kMaxSignatureFileSize = 4096;

// Embeds the cached molecular structures of one experiment; a damaged cache file
// leaves its structure out of the sealed project instead of ending the signing.
void EmbedCachedStructures(Project& project, const std::string& experiment)
{
    try
    {
        project.EmbedPDBs(experiment);
    }
    catch (const std::runtime_error& error)
    {
        LogMessage(LogError, "Molecular structures of %s not embedded: %s", experiment.c_str(), error.what());
    }
}

// The fields of an authority's signature file, decoded.
struct SignatureFile
{
    ProjectDigest digest{};
    PublicKey publicKey{};
    Ed25519Signature signature{};
    FileKey fileKey{};
};

template <size_t N>
bool DecodeField(const std::string& text, std::array<uint8_t, N>& field)
{
    const std::string bytes = Base64Decode(text);
    if (bytes.size() != N)
        return false;
    std::copy(bytes.begin(), bytes.end(), field.begin());
    return true;
}

bool ReadSignatureFile(const fs::path& path, SignatureFile& fields)
{
    TQ::FileHandle file = TQ::FileSystem::OpenFile(path, TQ::IFile::FILE_READ, TQ::Location::WorkingDir);
    if (!file.Valid())
    {
        ErrorMessage("No such signature file could be found.");
        return false;
    }
    std::string text;
    if (file.GetSize() <= kMaxSignatureFileSize)
    {
        text.assign(file.GetSize(), '\0');
        if (!text.empty() && !file.Read(text.data(), text.size()))
            text.clear();
    }
    std::vector<std::string> parts(1);
    for (const char c : text)
        if (c == ':')
            parts.emplace_back();
        else
            parts.back() += c;
    // The file key must be 32 bytes too: any other would seal the project with a key
    // that opening cannot give back.
    if (parts.size() != 4 || !DecodeField(parts[0], fields.digest) || !DecodeField(parts[1], fields.publicKey) ||
        !DecodeField(parts[2], fields.signature) || !DecodeField(parts[3], fields.fileKey))
    {
        ErrorMessage("The specified file is not a valid signature.");
        return false;
    }
    return true;
}

bool FindProject(const fs::path& projectPath, fs::path& folder, std::string& name, bool& isImaris)
{
    const bool found = FindProjectFile(projectPath, folder, name, &isImaris);
    ZVASSERT(found, "Project file is invalid");
    return found;
}

// A project open in this process, or whose database another process holds, would
// see its file rewritten beneath it.
bool RefuseOpenProject(const fs::path& projectPath, const fs::path& folder, const std::string& name)
{
    if (!OpenProjectRegistry::Find(OpenProjectRegistry::MakeKey(folder, name)) && !WasProjectFileOpened(projectPath))
        return false;
    ErrorMessage("The project %s is open; close it before sealing it.", name.c_str());
    return true;
}

// A standard implementation of the project's own, outside the registry; it closes
// when the handle goes.
ProjectImplStandard& MakeFresh(Project& project, const fs::path& folder, const std::string& name,
                               TQ::IFile::MODE mode)
{
    auto& impl = static_cast<ProjectImplStandard&>(*project.GetImplementation());
    impl.SetPaths(folder, name);
    impl.SetBlockFile(TQ::FileSystem::OpenFile(impl.GetPathToZvgFile(), mode, TQ::Location::WorkingDir));
    return impl;
}

// Opens the block file and validates it; a typed read past the end of a short file
// counts as a failed validation. A refusal says why in a box, as every refusal of
// these functions does, so that a host's box provider hears it.
bool OpenFresh(ProjectImplStandard& impl)
{
    const std::string path = impl.GetPathToZvgFile().string();
    if (!impl.GetBlockFile().Valid())
    {
        ErrorMessage("The block file %s cannot be opened.", path.c_str());
        return false;
    }
    try
    {
        impl.CreateIndex();
    }
    catch (const std::runtime_error& error)
    {
        ErrorMessage("The block file %s is broken: %s", path.c_str(), error.what());
        return false;
    }
    return true;
}

bool RefuseUnfinished(ProjectImplStandard& impl)
{
    if (impl.GetStatus() == PS_VALID)
        return false;
    ErrorMessage("The project %s is not a finished, readable project.", impl.GetPathToZvgFile().string().c_str());
    return true;
}

bool RefuseSealed(const ProjectImplStandard& impl)
{
    if (!IsScrambled(impl.GetFirstHeader().version))
        return false;
    ErrorMessage("This project has already been signed.");
    return true;
}

ProjectDigest DecodeDigest(const ProjectImplStandard& impl)
{
    ProjectDigest digest{};
    DecodeField(impl.GetDigestText(), digest);
    return digest;
}

void EmbedStructures(const fs::path& projectPath)
{
    Project project = OpenProject(projectPath);
    if (project.GetStatus() == PS_VALID)
        for (const std::string& experiment : project.GetDBAccessor().GetDirectories())
            EmbedCachedStructures(project, experiment);
    project.Close();
}
} // namespace

std::string GenerateKey(const fs::path& projectPath, const fs::path& outputFolder)
{
    fs::path folder;
    std::string name;
    bool isImaris = false;
    if (!FindProject(projectPath, folder, name, isImaris) || isImaris)
    {
        ZVASSERT(!isImaris, "Project file is invalid");
        return std::string();
    }
    Project project;
    ProjectImplStandard& impl = MakeFresh(project, folder, name, TQ::IFile::FILE_READ);
    if (!OpenFresh(impl) || RefuseUnfinished(impl))
        return std::string();

    const ProjectDigest digest = DecodeDigest(impl);
    const ProjectKeyPair pair = DeriveProjectKeyPair(digest);
    const std::string request =
        Base64Encode(digest.data(), static_cast<unsigned int>(digest.size())) + ":" +
        Base64Encode(pair.publicKey.data(), static_cast<unsigned int>(pair.publicKey.size()));

    const fs::path target = TQ::FileSystem::GetAbsolutePath(outputFolder, TQ::Location::WorkingDir);
    std::vector<char> fileName(name.size() + 32);
    std::snprintf(fileName.data(), fileName.size(), "%s_request.txt", name.c_str());
    TQ::FileHandle file =
        target.empty() ? TQ::FileHandle()
                       : TQ::FileSystem::OpenFile(target / fileName.data(), TQ::IFile::FILE_WRITE, TQ::Location::WorkingDir);
    bool written = file.Valid();
    if (written)
    {
        file.Seek(0);
        written = file.Write(request.data(), request.size());
        file.Flush();
    }
    if (!written)
    {
        LogMessage(LogError, "The request file %s could not be written in %s.", fileName.data(),
                   outputFolder.string().c_str());
        ZVLOG_LOCATION();
        return std::string();
    }
    return request;
}

bool Sign(const fs::path& projectPath, const fs::path& signaturePath)
{
    const bool withSignature = !signaturePath.empty();
    SignatureFile fields;
    if (withSignature && !ReadSignatureFile(signaturePath, fields))
        return false;

    fs::path folder;
    std::string name;
    bool isImaris = false;
    if (!FindProject(projectPath, folder, name, isImaris))
        return false;
    if (isImaris)
    {
        ErrorMessage("Imaris projects cannot be signed.");
        return false;
    }
    if (RefuseOpenProject(projectPath, folder, name))
        return false;
    EmbedStructures(projectPath);

    Project project;
    ProjectImplStandard& impl = MakeFresh(project, folder, name, TQ::IFile::FILE_READ_UPDATE);
    if (!OpenFresh(impl) || RefuseSealed(impl) || RefuseUnfinished(impl))
        return false;
    if (!withSignature)
        return impl.SelfSign();

    const ProjectDigest digest = DecodeDigest(impl);
    ProjectKeyPair pair = DeriveProjectKeyPair(digest);
    if (fields.digest != digest || fields.publicKey != pair.publicKey)
    {
        ErrorMessage("The specified signature is not for this project.");
        return false;
    }
    const PublicKey authority = GetAuthorityPublicKey();
    if (!VerifyDigestSignature(fields.signature, fields.digest, authority))
    {
        ErrorMessage("The specified signature is broken.");
        return false;
    }
    FileKey agreed{};
    if (!DeriveSignedFileKey(authority, pair.privateKey, agreed) || agreed != fields.fileKey)
    {
        ErrorMessage("The specified file is not a valid signature.");
        return false;
    }
    const std::string fileKeyText(fields.fileKey.begin(), fields.fileKey.end());
    const std::string signatureText(fields.signature.begin(), fields.signature.end());
    const bool signedNow = impl.ApplySignature(fileKeyText, pair.privateKey, signatureText);
    sodium_memzero(pair.privateKey.data(), pair.privateKey.size());
    sodium_memzero(agreed.data(), agreed.size());
    return signedNow;
}

bool SignWithCustomKey(const fs::path& projectPath)
{
    fs::path folder;
    std::string name;
    bool isImaris = false;
    if (!FindProject(projectPath, folder, name, isImaris) || isImaris)
    {
        ZVASSERT(!isImaris, "Project file is invalid");
        return false;
    }
    if (RefuseOpenProject(projectPath, folder, name))
        return false;
    Project project;
    ProjectImplStandard& impl = MakeFresh(project, folder, name, TQ::IFile::FILE_READ_UPDATE);
    if (!OpenFresh(impl) || RefuseSealed(impl) || RefuseUnfinished(impl))
        return false;
    if (!impl.EncryptWithCustomKey())
        return false;
    // Closing the implementation packs the database scrambled with the new key.
    RestoreMetadata(impl, nullptr);
    return true;
}

bool IsProjectSigned(const fs::path& projectPath)
{
    fs::path folder;
    std::string name;
    bool isImaris = false;
    if (!FindProject(projectPath, folder, name, isImaris) || isImaris)
        return false;
    Project project;
    ProjectImplStandard& impl = MakeFresh(project, folder, name, TQ::IFile::FILE_READ);
    if (!impl.GetBlockFile().Valid())
        return false;
    // A file too short for its first header is not a signed project.
    if (impl.GetBlockFile().GetSize() < FirstHeader::kEncodedLength)
        return false;
    FirstHeader header;
    impl.GetBlockFile().Seek(0);
    header.Read(impl.GetBlockFile());
    return IsScrambled(header.version);
}

bool IsCustomKeyFileValid()
{
    std::string bytes;
    const bool valid = ReadCustomKeyFile(bytes) && bytes.size() == kCustomKeyLength;
    std::fill(bytes.begin(), bytes.end(), '\0');
    return valid;
}

} // namespace ProjectIO
