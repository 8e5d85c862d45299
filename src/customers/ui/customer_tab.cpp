/*
 * Runs the customer page: each button set up in khbm_tab_init leads to one command here. Adding,
 * deleting and searching rows is left to the table widget, which also calls back khbm_change_item
 * with a record to be tidied and checked. Commands that go to the library themselves open a
 * database for their own duration, and those that write to it reload the view afterwards, since
 * the table does not see such writes by itself. Both kinds of import end in the same storing step.
 */
#include "customers/ui/customer_tab.h"

#include "base/text.h"
#include "customers/customer_workbook.h"
#include "customers/paste_parser.h"
#include "customers/vendor_lists.h"
#include "storage/database.h"
#include "ui_main_window.h"
#include "widgets/library_files.h"

#include <QInputDialog>

namespace teskar {
namespace {

LibraryLayout customer_layout()
{
    return {
        .table = "khbm",
        .name_field = "gfmc",
        .columns =
            {{"编码"}, {"客户名称", 250}, {"税号", 150}, {"地址电话", 250}, {"银行账号", 250}, {"验证"}, {"邮箱", 120}},
        .insert_blank_row = "INSERT INTO khbm (gfmc) VALUES ('')",
    };
}

} // namespace

// The callback given to the table uses the table itself, so it may run only once construction is
// over. The set-up comes in the body because its last step loads the view, which needs both
// members ready.
CustomerTab::CustomerTab(Ui_MainWindow& ui, Host& host)
    : host_(host),
      table_(host, *ui.khbm_tableView, customer_layout(), [this](QSqlRecord& record) { khbm_change_item(record); })
{
    khbm_tab_init(ui);
}

void CustomerTab::khbm_tab_init(Ui_MainWindow& ui)
{
    host_.on_click(ui.pushButton_8, "{}", &CustomerTab::add_khbm, this);
    host_.on_click(ui.pushButton_9, "{}", &CustomerTab::search_khbm, this);
    host_.on_click(ui.pushButton_5, "{}", &CustomerTab::set_default_buyer, this);
    host_.on_click(ui.pushButton_6, "{}", &CustomerTab::set_default_seller, this);
    host_.on_click(ui.pushButton_10, "addbwkhbm error:{trace}\n", &CustomerTab::export_khbm_excel, this);
    host_.on_click(ui.pushButton_11, "importExcel error:{trace}\n", &CustomerTab::import_khbm_excel, this);
    host_.on_click(ui.pushButton_12, "{}", &CustomerTab::smart_add_row_khbm, this);
    host_.on_click(ui.pushButton_13, "{}", &CustomerTab::add_row_khbm, this);
    host_.on_click(ui.pushButton_14, "{}", &CustomerTab::delete_row_khbm, this);
    host_.on_click(ui.pushButton_15, "{}", &CustomerTab::delete_all_khbm, this);
    khbm_fetchall();
}

void CustomerTab::khbm_change_item(QSqlRecord& record)
{
    // Cleaning comes before the name check, so that the check judges the name in its cleaned form.
    // The e-mail address is not among the fields cleaned here.
    for (const char* field : {"gfmc", "gfsh", "gfdzdh", "gfyhzh"})
        set_text(record, field, replace_special_word(record.value(field).toString()));
    set_text(record, "gfsh", record.value("gfsh").toString().toUpper());
    table_.check_name(record, "错误：当前购方名称:\"{}\"重复或空白，请修改或删除。");
}

void CustomerTab::add_row_khbm()
{
    table_.add_row();
}

void CustomerTab::delete_row_khbm()
{
    table_.delete_selected("确定要删除：{}等，共{}行?");
}

void CustomerTab::delete_all_khbm()
{
    table_.delete_all();
}

void CustomerTab::search_khbm()
{
    table_.search("查询客户编码", "请输入要查询的客户名称(支持模糊搜索):\n留空时显示所有项目。");
}

void CustomerTab::set_default_buyer()
{
    set_default(Party::buyer, "购方");
}

void CustomerTab::set_default_seller()
{
    set_default(Party::seller, "销方");
}

void CustomerTab::add_khbm()
{
    const auto file = choose_code_list(host_, "请选择:客户编码文件", "格式错误，客户编码文件应为txt、xml格式。");
    if (!file)
        return;
    // The format picks the reader and also the wording of an error.
    const bool hangxin = file->format == CodeListFile::Format::hangxin;
    // This general report stands for a 百望 list. A 航信 list replaces it with its own, which also
    // tells of records passed over, and does so only after storing has succeeded.
    QString report = "导入成功。\n如有重复，则替换。";
    const auto import = [&] {
        if (!hangxin) {
            store(read_bw_khbm(file->path));
            return;
        }
        const HangxinCustomers read = read_hx_khbm(file->path);
        store(read.customers);
        report = read.report();
    };
    // The import runs inside this call, and the report is shown only if it returns true.
    if (host_.guarded(hangxin ? "read_hx_khbm error:{}" : "read_bw_khbm error:{}", import))
        host_.msgbox(report);
}

void CustomerTab::import_khbm_excel()
{
    const auto path = choose_workbook_to_import(host_, "请选择客户编码Excel模板文件");
    if (!path)
        return;
    // The workbook is read in full before the database is opened for storing, so one that cannot
    // be read changes nothing in the library.
    store(read_customer_workbook(*path));
    host_.msgbox("导入Excel成功，已去除重复项。\n如有重复，则替换。");
}

void CustomerTab::export_khbm_excel()
{
    const auto path = choose_workbook_to_export(host_);
    if (!path)
        return;
    Database db = open_database();
    // The customers come from the database and not from the view, so a search that narrows the
    // table does not narrow the export.
    write_customer_workbook(*path, load_customers(db));
    host_.msgbox("导出Excel成功。");
}

void CustomerTab::smart_add_row_khbm()
{
    const QString pasted = QInputDialog::getMultiLineText(host_.widget(), "智能添加客户信息",
                                                          "请输入客户信息，可自动提取名称，税号，地址电话，银行账号。");
    // Cancelling the dialog gives an empty text too, so both cases end here without a message.
    if (pasted.isEmpty())
        return;
    Database db = open_database();
    // The message below shows what add_customer returned, not what was parsed, so the user checks
    // the entry as the library reports it.
    const Customer customer = add_customer(db, parse_pasted_customer(pasted));
    khbm_fetchall();
    host_.msgbox(fill("添加成功，请检查填写是否正确：\n{}\n{}\n{}\n{}", customer.gfmc, customer.gfsh, customer.gfdzdh,
                      customer.gfyhzh));
}

void CustomerTab::set_default(Party party, const QString& word)
{
    // The record is fetched before the reload further down, and the customer built from it holds
    // copies, so the signal and the message do not depend on the row still being selected.
    const auto record = table_.current_record();
    if (!record)
        throw Refusal(fill("设置失败。请先选择一行数据，再点击“设置{}”。", word));
    const Customer customer{record->value("gfmc").toString(), record->value("gfsh").toString()};
    Database db = open_database();
    set_default_party(db, party, customer);
    khbm_fetchall();
    // The signal follows the storing, so if that throws, no listener is told of a choice that was
    // not kept.
    emit default_chosen(party, customer.gfmc);
    host_.msgbox(fill("设置默认{}信息成功，已设置为：{}", word, customer.gfmc));
}

void CustomerTab::store(const std::vector<Customer>& customers)
{
    Database db = open_database();
    store_customers(db, customers);
    khbm_fetchall();
}

// Opened anew for each command from the host's folder. The caller's local variable owns the
// result, so the database is let go when the command ends.
Database CustomerTab::open_database() const
{
    return Database(host_.folder().database());
}

} // namespace teskar
