/*
 * Makes the test data of the benchmarks by arithmetic on an index, so that repeated runs get the
 * same content. The lines of the list take their codes from the same function as the catalogue, so
 * the two fit together. The list is written to a temporary folder when a format is first asked
 * for, and the file is reused until the program ends.
 */
#include "frame/big_list.h"

#include "base/gbk.h"
#include "base/text.h"
#include "storage/main_row.h"

#include <QTemporaryDir>

#include <map>

namespace teskar::test {
namespace {

constexpr int lines_per_document = 6;
constexpr int goods_count = 5'000;
constexpr int buyer_count = 2'000;

// Pads with zeros but never cuts: 7 in width 2 is "07", while 123 stays "123".
QString digits(int number, int width)
{
    return QString::number(number).rightJustified(width, '0');
}

SheetRow list_row(int line)
{
    const int document = line / lines_per_document;
    const int buyer = document % buyer_count;
    // 7 and 5,000 share no factor, so any 5,000 lines in a row use each goods number once.
    const int goods = line * 7 % goods_count;
    const std::map<std::string_view, Value> cells{
        {"djh", QString::number(document + 1)},
        {"gfmc", fill("江南第{}商贸有限公司", buyer + 1)},
        {"gfsh", sample_tax_number(buyer)},
        {"gfdzdh", fill("杭州市西湖区文三路{}号 0571-8800{}", buyer + 1, digits(buyer, 4))},
        {"gfyhzh", fill("中国工商银行杭州分行 120202011990000{}", digits(buyer, 4))},
        {"spmc", fill("精密五金配件{}号", goods + 1)},
        {"ggxh", fill("M{}", goods % 40 + 2)},
        {"jldw", QString(goods % 2 ? "件" : "箱")},
        {"spbm", big_catalogue_code(goods % big_catalogue_codes)},
        {"sl", 1.0 + line % 11},
        {"hsdj", (100 + goods * 37 % 9900) / 100.0},
        {"slv", 0.13},
    };
    SheetRow row;
    // Follows the order of `main_fields`, as the caption row does, and leaves fields without a
    // value empty so that the columns stay aligned.
    for (const MainField& field : main_fields)
        row.push_back(cells.contains(field.name) ? cells.at(field.name) : Value());
    return row;
}

QString written_big_list(const QString& name)
{
    static const QTemporaryDir folder;
    const QString path = folder.filePath(name);
    if (!QFile::exists(path))
        write_workbook(path, big_list());
    return path;
}

} // namespace

// The first sheet starts with an empty row that receives the captions, so 10,000 documents give
// 60,001 rows.
std::vector<NewSheet> big_list(int documents)
{
    std::vector<NewSheet> sheets{{.name = "完整模板", .rows = {SheetRow()}}, {.name = "特定业务信息"}};
    std::vector<SheetRow>& rows = sheets.front().rows;
    for (const MainField& field : main_fields)
        rows.front().push_back(QString(field.caption));
    for (int line = 0; line < documents * lines_per_document; ++line)
        rows.push_back(list_row(line));
    return sheets;
}

QString big_list_xls()
{
    return written_big_list("list.xls");
}

QString big_list_xlsx()
{
    return written_big_list("list.xlsx");
}

QByteArray big_catalogue_xml()
{
    QString xml = "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<BMB>\n";
    for (int index = 0; index < big_catalogue_codes; ++index) {
        xml += fill("<BMXX><SPBM>{0}</SPBM><SPMC>通用机械零件第{1}类</SPMC><SPBMJC>机械零件</SPBMJC><ZZSSL>13%</ZZSSL>"
                    "<GJZ>螺栓、垫圈、零件{1}</GJZ><HZX>N</HZX><PID>1090000000000000000</PID></BMXX>\n",
                    big_catalogue_code(index), index + 1);
    }
    // The bytes must be in the encoding that the XML declaration names.
    return encode_gbk(xml + "</BMB>\n");
}

// Index 70 gives 70 / 70 + 1 = 2 and 70 % 70 + 1 = 1, hence 1090102010000000000. Codes keep 19
// digits and differ up to index 6,929.
QString big_catalogue_code(int index)
{
    return fill("10901{}{}0000000000", digits(index / 70 + 1, 2), digits(index % 70 + 1, 2));
}

// Index 0 gives the organization 00000001 with sum 2, hence check digit 9. The 17 characters then
// sum to 530, which leaves 3 modulo 31, and place 28 of the alphabet is W: 91330106000000019W. The
// index must stay below 10,000,000, or the organization outgrows its eight weights.
QString sample_tax_number(int index)
{
    const QString alphabet = "0123456789ABCDEFGHJKLMNPQRTUWXY";
    // Characters 9 to 17 are an organization code, with a check digit of its own.
    // Its last digit is not 0: a tax number that ends in "000" is taken for one that Excel has rounded.
    const QString organization = digits(index, 7) + '1';
    constexpr int organization_weights[] = {3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int place = 0; place < organization.size(); ++place)
        sum += organization[place].digitValue() * organization_weights[place];
    const QString body = "91330106" + organization + "0X987654321"[sum % 11];

    sum = 0;
    for (int weight = 1; const QChar character : body) {
        sum += alphabet.indexOf(character) * weight;
        weight = weight * 3 % 31;
    }
    // The outer remainder turns 31 into 0 when the sum is divisible by 31; the alphabet ends at
    // place 30.
    return body + alphabet[(31 - sum % 31) % 31];
}

} // namespace teskar::test
