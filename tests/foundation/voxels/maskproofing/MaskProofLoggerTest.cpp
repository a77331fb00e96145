#include "foundation/voxels/maskproofing/MaskProofLogger.h"
#include "support/LogCapture.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = boost::filesystem;

class MaskProofLoggerTest : public ::testing::Test
{
protected:
    fs::path Folder() const { return m_dir / "docs" / "Zovista"; }

    // The lines of a session file, each without its time stamp (which is checked).
    std::vector<std::string> Lines(const std::string& name) const
    {
        std::ifstream in((Folder() / (name + ".csv")).string());
        EXPECT_TRUE(in) << name;
        const std::regex stamp(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z,)");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
        {
            EXPECT_TRUE(std::regex_search(line, stamp)) << line;
            lines.push_back(line.substr(line.find(',') + 1));
        }
        return lines;
    }

    ZvTest::TempDir m_dir;
    ZvTest::ScopedEnvironmentVariable m_documents{"XDG_DOCUMENTS_DIR", (m_dir / "docs").string()};
};

// Two sessions on one logger: each counts its own edits from 0, the totals combine
// them with the session's start and end counts, a negative total keeps its sign.
TEST_F(MaskProofLoggerTest, SessionsWriteTheirLinesAndTotals)
{
    MaskProofLogger logger;
    EXPECT_FALSE(logger.IsSessionRunning());
    EXPECT_EQ(logger.GetSessionDuration(), 0.0);

    ASSERT_TRUE(logger.BeginSession("first", 10));
    EXPECT_TRUE(logger.IsSessionRunning());
    EXPECT_TRUE(logger.LogMerge(7, 2));
    EXPECT_TRUE(logger.LogMerge(65535, 1));
    EXPECT_TRUE(logger.LogDelete(4));
    EXPECT_GE(logger.GetSessionDuration(), 0.0);
    ASSERT_TRUE(logger.EndSession(12));
    EXPECT_FALSE(logger.IsSessionRunning());
    EXPECT_EQ(logger.GetSessionDuration(), 0.0);
    EXPECT_EQ(logger.GetTotalAdditions(), 5);
    EXPECT_EQ(Lines("first"), (std::vector<std::string>{"BEGIN,10", "MERGE,7,2", "MERGE,65535,1", "DELETE,4",
                                                        "END,12", "TOTAL MERGE,2", "TOTAL DELETE,1", "TOTAL ADD,5"}));

    ASSERT_TRUE(logger.BeginSession("second", 10));
    EXPECT_EQ(logger.GetMergeCount(), 0);
    EXPECT_EQ(logger.GetDeleteCount(), 0);
    ASSERT_TRUE(logger.EndSession(3));
    EXPECT_EQ(logger.GetTotalAdditions(), -7);
    EXPECT_EQ(Lines("second"), (std::vector<std::string>{"BEGIN,10", "END,3", "TOTAL MERGE,0", "TOTAL DELETE,0",
                                                         "TOTAL ADD,-7"}));
}

// Each refusal is one error line with its text, and changes nothing: no file, no
// count, the running session undisturbed.
TEST_F(MaskProofLoggerTest, RefusalsAreLoggedAndChangeNothing)
{
    MaskProofLogger logger;
    {
        ZvTest::LogCapture log;
        EXPECT_FALSE(logger.LogMerge(1, 2));
        EXPECT_FALSE(logger.LogDelete(1));
        EXPECT_FALSE(logger.EndSession(3));
        EXPECT_TRUE(log.Contains("E: Could not log MERGE; no session is currently running."));
        EXPECT_TRUE(log.Contains("E: Could not log DELETE; no session is currently running."));
        EXPECT_TRUE(log.Contains("E: Could not end MaskProofLogger session; no session is currently running."));
        EXPECT_EQ(logger.GetMergeCount() + logger.GetDeleteCount(), 0);
        EXPECT_FALSE(fs::exists(Folder()));
    }

    // Names that would leave the documents folder, and a folder that cannot be written.
    fs::create_directories(Folder());
    fs::create_directories(m_dir / "docs" / "outside");
    for (const std::string& name : {std::string("../escape"), std::string("sub/name"), std::string("..")})
    {
        ZvTest::LogCapture log;
        EXPECT_FALSE(logger.BeginSession(name, 1)) << name;
        EXPECT_TRUE(log.Contains("E: Could not open log file with name " + name)) << name;
        EXPECT_FALSE(logger.IsSessionRunning());
    }
    EXPECT_FALSE(fs::exists(m_dir / "docs" / "escape.csv"));
    chmod(Folder().c_str(), 0500);
    if (access(Folder().c_str(), W_OK) != 0) // not as root
    {
        ZvTest::LogCapture log;
        EXPECT_FALSE(logger.BeginSession("locked", 1));
        EXPECT_TRUE(log.Contains("E: Could not open log file with name locked"));
    }
    chmod(Folder().c_str(), 0700);

    // After a failed start a good name works; a second start while it runs is refused.
    ASSERT_TRUE(logger.BeginSession("good", 3));
    {
        ZvTest::LogCapture log;
        EXPECT_FALSE(logger.BeginSession("other", 4));
        EXPECT_TRUE(log.Contains("E: Could not begin MaskProofLogger session; another session is already running."));
    }
    EXPECT_FALSE(fs::exists(Folder() / "other.csv"));
    EXPECT_TRUE(logger.LogDelete(9));
    ASSERT_TRUE(logger.EndSession(3));
    EXPECT_EQ(Lines("good"),
              (std::vector<std::string>{"BEGIN,3", "DELETE,9", "END,3", "TOTAL MERGE,0", "TOTAL DELETE,1",
                                        "TOTAL ADD,1"}));
}
} // namespace
