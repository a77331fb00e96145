#include "projectfileio/SigningKeys.h"

#include "configsettings/ConfigManager.h"
#include "misc/Base64.h"
#include "tqframework/XorScramble.h"
#include "tqframework/logging/Logging.h"

#include <algorithm>
#include <mutex>

namespace ProjectIO
{
namespace
{
// The key as the program carries it; the working text exists only at run time.
constexpr const char* kStoredKeyText = "IMRnOGR3EKrN7OMiAric7KTmmPicKYmGijlNuAHIbV8=";
// Fixed for all time: self-signed files are scrambled with the key they give.
constexpr uint64_t kStoredKeySeedA = 0x5A56424B45594131ull;
constexpr uint64_t kStoredKeySeedB = 0x5A56424B45594232ull;
} // namespace

std::string GetBuiltInKeyText()
{
    static std::once_flag once;
    static std::string text;
    std::call_once(once, [] {
        std::string bytes = Base64Decode(kStoredKeyText);
        XorScrambleWithSeeds(bytes.data(), bytes.size(), kStoredKeySeedA, kStoredKeySeedB);
        text = Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<unsigned int>(bytes.size()));
    });
    return text;
}

PublicKey GetAuthorityPublicKey()
{
    std::string bytes = Base64Decode(ConfigManager::GetStringVariable(kAuthorityKeySetting));
    if (bytes.size() != PublicKey().size())
    {
        LogMessage(LogWarning, "The setting \"%s\" does not hold a 32-byte key; the built-in key is used.",
                   kAuthorityKeySetting);
        bytes = Base64Decode(GetBuiltInKeyText());
    }
    PublicKey key{};
    std::copy_n(bytes.begin(), key.size(), key.begin());
    return key;
}

FileKey GetSelfSigningFileKey()
{
    std::string text = ConfigManager::GetStringVariable(kSelfSigningKeySetting);
    if (text.size() < FileKey().size())
    {
        LogMessage(LogWarning, "The setting \"%s\" holds fewer than 32 characters; the built-in key is used.",
                   kSelfSigningKeySetting);
        text = GetBuiltInKeyText();
    }
    FileKey key{};
    std::copy_n(text.begin(), key.size(), key.begin());
    return key;
}
} // namespace ProjectIO
