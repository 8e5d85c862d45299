#include "invoice/remarks.h"
#include "line_notation.h"

namespace teskar::test {
namespace {

/// Lines from two columns, each written as its values joined by ",".
std::vector<MainRow> list_of(const QString& numbers, QString MainRow::*field, const QString& values)
{
    std::vector<MainRow> lines;
    for (const QString& djh : numbers.split(',')) {
        const QString value = values.split(',').at(static_cast<int>(lines.size()));
        lines.emplace_back(MainRow{.djh = djh}).*field = value;
    }
    return lines;
}

TEST(DocumentNumbers, NeverPutTwoBuyersOnOneInvoice)
{
    const struct {
        const char* listed;
        const char* buyers;
        const char* numbers;
    } cases[] = {
        {",,,,", "X,,Y,,X", "1,1,2,2,3"},
        {"5,", "X,Y", "5,6"},
        {"1,1,2", "X,Y,Z", "1,3,2"},
        {"1,1,1", "X,Y,Y", "1,2,2"},
        {"1,1,1", "X,Y,Z", "1,2,3"},
        {"1,1,2,2,3,3", "U,V,W,X,Y,Z", "1,4,2,5,3,6"},
        {"A1,A1,1", "X,Y,Z", "A1,2,1"},
        {"A1,", "X,Y", "A1,1"},
        {",1", "X,Y", "2,1"},
        {",1,2,", "X,X,X,X", "1,1,2,2"},
        {"001,001,002", "X,Y,Z", "001,3,002"},
        {"20240101000000000001,", "X,Y", "20240101000000000001,20240101000000000002"},
    };
    for (const auto& c : cases) {
        auto lines = list_of(c.listed, &MainRow::gfmc, c.buyers);
        fill_bz(lines);
        EXPECT_EQ(column_of(lines, "djh"), c.numbers) << c.listed << " for " << c.buyers;
    }
}

TEST(Remarks, RunDownADocumentAndAreThenJoined)
{
    const struct {
        const char* numbers;
        const char* remarks;
        const char* filled;
        const char* joined;
    } cases[] = {
        {"1,1,1,1", "X,, 　,Y", "X,X,X,Y", "X;Y,X;Y,X;Y,X;Y"},
        {"1,1", ",X", ",X", ";X,;X"},
        {"1,1,1,2", "X,Y,X,", "X,Y,X,", "X;Y;X,X;Y;X,X;Y;X,"},
        {"7,8,7", "X,Y,Z", "X,Y,Z", "Z,Y,Z"},
    };
    for (const auto& c : cases) {
        auto lines = list_of(c.numbers, &MainRow::bz, c.remarks);
        fill_bz(lines);
        EXPECT_EQ(column_of(lines, "bz"), c.filled);
        add_bz(lines);
        EXPECT_EQ(column_of(lines, "bz"), c.joined);
    }
}

} // namespace
} // namespace teskar::test
