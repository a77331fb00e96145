#include "pacs/DicomPort.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(DicomPort, ReadsALeadingDecimalNumberFromOneTo65535)
{
    const struct
    {
        std::string text;
        std::optional<uint16_t> port;
    } cases[] = {
        {"104", 104},
        {"104abc", 104},
        {"  11112", 11112},
        {"+104", 104},
        {"1", 1},
        {"65535", 65535},
        // Above 16 bits a port would wrap onto another one.
        {"65536", std::nullopt},
        {"70000", std::nullopt},
        {"0", std::nullopt},
        {"-104", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadDicomPort(c.text), c.port) << '"' << c.text << '"';
}
