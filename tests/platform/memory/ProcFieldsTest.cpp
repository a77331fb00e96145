#include "platform/memory/ProcFields.h"

#include <gtest/gtest.h>

using TQ::Platform::ParseProcFields;

TEST(ProcFields, ReadsByteCountsAndSkipsLinesOfOtherShapes)
{
    const auto fields = ParseProcFields("MemTotal:       24682192 kB\n"
                                        "HugePages_Total:       7\n"
                                        "7f00-7fff ---p 00000000 00:00 0   [rollup]\n"
                                        "Private_Dirty:\t112 kB\r\n"
                                        "Name:\tzovista\n"
                                        "Huge:  99999999999999999999 kB\n"
                                        "Scaled:  18014398509481984 kB\n"
                                        "Other: 12 MB\n"
                                        ": 5 kB\n"
                                        "Last: 3 kB");
    const std::map<std::string, uint64_t> expected = {
        {"MemTotal", 24682192ull * 1024},
        {"HugePages_Total", 7},
        {"Private_Dirty", 112 * 1024},
        {"Last", 3 * 1024},
    };
    EXPECT_EQ(fields, expected);
    EXPECT_TRUE(ParseProcFields("").empty());
}
