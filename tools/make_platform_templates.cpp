// Writes stand-ins for the two templates of the 全电 platform into a folder: make_platform_templates FOLDER
//
// They have the platform's sheet titles, three heading rows and column order, so that the program can be tried out.
// The platform takes only copies of its own files; users download those and put them in place of the stand-ins.

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "output/platform_workbooks.h"
#include "output/special_business.h"
#include "sheets/workbook_writer.h"

#include <QCoreApplication>

#include <iostream>

namespace teskar {

namespace {

NewSheet heading_sheet(const QString& title, const QString& note, const QStringList& captions)
{
    const QString warning =
        "本文件是替代模板，仅供试用。上传前，请从全电平台下载同名模板，替换“组件”文件夹中的本文件。";
    return {title, {{warning}, {note}, SheetRow(captions.begin(), captions.end())}};
}

NewSheet item_list()
{
    return heading_sheet(item_list_sheet, "每行一条商品明细，从第4行起。",
                         {"项目名称", "商品和服务税收分类编码", "规格型号", "单位", "商品数量", "商品单价", "金额",
                          "税率", "折扣金额", "优惠政策类型"});
}

NewSheet batch_invoices()
{
    const QStringList captions =
        QString("发票流水号,发票类型,特定业务类型,是否含税,受票方自然人标识,购买方名称,证件类型,购买方纳税人识别号,"
                "购买方地址,购买方电话,购买方开户银行,购买方银行账号,备注,是否展示购买方银行账号,"
                "销售方开户行,销售方银行账号,是否展示销售方银行账号,购买方邮箱,,,,,,放弃享受减按1%征收率原因")
            .split(',');
    return heading_sheet(batch_invoice_sheet,
                         "每行一张发票，从第4行起。模板的O4、P4、Q4中填写的销售方银行信息，会带到每一张发票。",
                         captions);
}

NewSheet batch_details()
{
    return heading_sheet(batch_detail_sheet, "每行一条商品明细，从第4行起。",
                         {"发票流水号", "项目名称", "商品和服务税收分类编码", "规格型号", "单位", "数量", "单价",
                          "金额", "税率", "折扣金额", "是否使用优惠政策", "优惠政策类型"});
}

NewSheet batch_business()
{
    QStringList captions{"发票流水号"};
    for (int column = 2; column <= special_business_columns; ++column)
        captions << fill("第{}列", column);
    for (const auto& [column, kind] : special_business_markers)
        captions[column - 1] = kind;
    return heading_sheet(batch_business_sheet, "各列照抄完整模板的“特定业务信息”表，从第4行起。", captions);
}

void make_templates(const QString& folder)
{
    make_folder(folder);
    write_workbook(folder + '/' + item_list_workbook, {item_list()});
    write_workbook(folder + '/' + batch_workbook, {batch_invoices(), batch_details(), batch_business()});
}

} // namespace

} // namespace teskar

int main(int argc, char* argv[])
{
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::cerr << "usage: make_platform_templates FOLDER\n";
        return 2;
    }
    const bool made = teskar::guarded(
        "{}", [&] { teskar::make_templates(arguments[1]); },
        [](const QString& message) { std::cerr << message.toStdString() << '\n'; });
    return made ? 0 : 1;
}
