#include "StoreRecordsFixture.h"
#include "foundation/multivariatedata/mvdloader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using ZvTest::RecordsProject;

namespace
{
std::string WriteCsv(const RecordsProject& p, const std::string& fileName, const std::string& text)
{
    const boost::filesystem::path path = p.dir / fileName;
    std::ofstream(path.string(), std::ios::binary) << text;
    return path.string();
}

std::string ShownTable(RecordsProject& p, const std::string& experiment)
{
    return p.impl->DB().ReadString(experiment + "::mvdName", "");
}
} // namespace

TEST(MultivariateImport, StoresTheTableItsCountAndItsName)
{
    RecordsProject p;
    p.project.AddExperiment("second");
    const std::string cells = WriteCsv(p, "cells.csv", "Name,Area,Depth\na,1.5,2\nb,3,4\nc,5,6");
    ASSERT_TRUE(p.project.ImportMultivariateDataCSV("second", cells));

    EXPECT_EQ(p.project.GetCurrentExperiment(), "second");
    EXPECT_EQ(ShownTable(p, "second"), "cells");
    EXPECT_EQ(p.project.GetNumberOfMVDPoints("second"), 3);

    // The loader reads under the experiment the import selected.
    const MVD::DataTable table = MVD::Loader(p.impl->DB()).LoadFromProject("cells");
    ASSERT_EQ(table.GetColumns().size(), 3u);
    EXPECT_EQ(table.GetColumnTypes(), (std::vector<int32_t>{2, 0, 0}));
    EXPECT_EQ(table.GetColumns()[1]->GetName(), "Area");
    EXPECT_EQ(table.GetColumns()[1]->GetMax(), 5.0f);
    EXPECT_EQ(table.GetColumns()[0]->GetCategories().size(), 3u);
    EXPECT_EQ(p.project.GetNumberOfMVDPoints("default"), 0);

    EXPECT_TRUE(p.project.ImportMultivariateDataCSV("second", WriteCsv(p, "more.csv", "a,b,c\n1,2,3")));
    EXPECT_EQ(ShownTable(p, "second"), "more");
    EXPECT_EQ(p.project.GetNumberOfMVDPoints("second"), 1);

    p.project.DeleteMultivariateData("second");
    EXPECT_EQ(p.impl->Keys("second::"), std::vector<std::string>{});
}

TEST(MultivariateImport, AFailedImportReportsFalseAndKeepsTheShownTable)
{
    RecordsProject p;
    ASSERT_TRUE(p.project.ImportMultivariateDataCSV("default", WriteCsv(p, "cells.csv", "a,b,c\n1,2,3\n4,5,6\n")));
    const std::vector<std::string> before = p.impl->Keys();

    EXPECT_FALSE(p.project.ImportMultivariateDataCSV("default", (p.dir / "absent.csv").string()));
    EXPECT_FALSE(p.project.ImportMultivariateDataCSV("default", WriteCsv(p, "narrow.csv", "a,b\n1,2")));
    const std::string huge = "1" + std::string(39, '0');
    EXPECT_FALSE(p.project.ImportMultivariateDataCSV("default", WriteCsv(p, "huge.csv", "a,b,c\n" + huge + ",1,2")));

    EXPECT_EQ(p.impl->Keys(), before);
    EXPECT_EQ(ShownTable(p, "default"), "cells");
    // The final line break adds no row.
    EXPECT_EQ(p.project.GetNumberOfMVDPoints("default"), 2);
}
