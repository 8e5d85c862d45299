/*
 * Runs the goods library's table and the commands around it. A cell edit passes through
 * spbm_change_item, which lets GoodsEditor correct the row before it is written. Commands that
 * work on the database open their own connection, make their change and then reload the view; some
 * bulk changes do so through check_spbm(Tip::no), which also repairs the library. Choosing a code
 * for one row leaves this tab as code_wanted, and typing in the account fields leaves it as
 * account_typed.
 */
#include "codes/ui/goods_code_tab.h"

#include "base/text.h"
#include "codes/goods_editor.h"
#include "codes/goods_workbook.h"
#include "codes/ui/rate_questions.h"
#include "codes/vendor_goods.h"
#include "ui_main_window.h"
#include "widgets/library_files.h"

#include <QInputDialog>

namespace teskar {
namespace {

LibraryLayout goods_layout()
{
    // The eleven headings run parallel to id and the ten fields of the INSERT, so 名称 shows spmc
    // and 税收分类编码 shows spbm. A new row starts with an empty name, while its other fields are NULL.
    return {.table = "spbm",
            .name_field = "spmc",
            .columns = {{"编码"},
                        {"名称", 270},
                        {"税率", 50},
                        {"规格型号"},
                        {"计量单位"},
                        {"单价"},
                        {"税收分类编码", 150},
                        {"编码简称", 150},
                        {"优惠政策类型"},
                        {"零税率标识"},
                        {"优惠政策说明"}},
            .insert_blank_row = "INSERT INTO spbm (spmc,slv,ggxh,jldw,dj,spbm,spbmjc,syyhzcbz,lslbz,yhzcsm) "
                                "VALUES('',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL)"};
}

QString notice_of(RateOutcome outcome)
{
    // Without a default branch the compiler can warn when an outcome is added. Only done leaves
    // the switch and reaches the last return.
    switch (outcome) {
    case RateOutcome::nothing_to_fill:
        return "不存在空白的税率，无需补充。";
    case RateOutcome::left_undecided:
        return "根据税收分类编码匹配税率完成，部分税率为空。\n"
               "注意：商品编码存在多税率，则不会自动补充。\n"
               "点击“税率”进行排序，手动填写税率。";
    case RateOutcome::done:
        break;
    }
    return "根据税收分类编码匹配税率完成。";
}

} // namespace

// The table hands each edited record to the callback before storing it, so that is the place where
// typed text is checked.
GoodsCodeTab::GoodsCodeTab(Ui_MainWindow& ui, Host& host)
    : host_(host), ui_(ui),
      table_(host, *ui.spbm_tableView, goods_layout(), [this](QSqlRecord& record) { spbm_change_item(record); })
{
    spbm_tab_init();
}

void GoodsCodeTab::spbm_tab_init()
{
    ui_.lineEdit_3->setEchoMode(QLineEdit::Password);
    // The quota comes from the coding service, so it is shown literally and not read as markup.
    ui_.label_5->setTextFormat(Qt::PlainText);
    // Either field announces the whole account, so a listener needs no memory of the other half.
    for (QLineEdit* field : {ui_.lineEdit, ui_.lineEdit_3})
        connect(field, &QLineEdit::textChanged, this, [this] { emit account_typed(typed_account()); });

    host_.on_click(ui_.pushButton_30, "{}", &GoodsCodeTab::smart_spbm_amount, this);
    host_.on_click(ui_.pushButton_27, "{}", &GoodsCodeTab::smart_spbm_search, this);
    host_.on_click(ui_.pushButton_21, "{}", &GoodsCodeTab::add_spbm, this);
    host_.on_click(ui_.pushButton_22, "{}", &GoodsCodeTab::search_spbm, this);
    host_.on_click(ui_.pushButton_19, "downloadExcel error:\n{trace}", &GoodsCodeTab::export_spbm_excel, this);
    host_.on_click(ui_.pushButton_24, "importExcel error:\n{trace}", &GoodsCodeTab::import_spbm_excel, this);
    host_.on_click(ui_.pushButton_45, "{trace}", &GoodsCodeTab::delete_mine_spbm, this);
    host_.on_click(ui_.pushButton_46, "{}", &GoodsCodeTab::match_slv_by_spbm, this);
    host_.on_click(ui_.pushButton_20, "{}", &GoodsCodeTab::check_spbm, this, Tip::yes);
    host_.on_click(ui_.pushButton_25, "update_spbmall error:\n{trace}", &GoodsCodeTab::update_base_spbm, this);
    host_.on_click(ui_.pushButton_28, "{trace}", &GoodsCodeTab::change_oil, this);
    host_.on_click(ui_.pushButton_29, "{trace}", &GoodsCodeTab::set_spbm_batch, this);
    host_.on_click(ui_.pushButton_23, "{}", &GoodsCodeTab::add_row_spbm, this);
    host_.on_click(ui_.pushButton_26, "{}", &GoodsCodeTab::set_single_spbm, this);
    host_.on_click(ui_.pushButton_16, "{}", &GoodsCodeTab::delete_row_spbm, this);
    host_.on_click(ui_.pushButton_17, "{}", &GoodsCodeTab::delete_all_spbm, this);
    spbm_fetchall();
}

void GoodsCodeTab::check_spbm(Tip tip)
{
    // If the repair fails, guarded reports it and this stays false. Tip::yes then adds no message
    // and no reload, while Tip::no still reloads.
    bool repaired = false;
    host_.guarded("update_spbm error:\n{trace}", [&] {
        Database db = open_database();
        repaired = repair_goods(db);
    });
    // The commands that repair without a tip have changed the library themselves, which must show in any case.
    if (repaired || tip == Tip::no)
        spbm_fetchall();
    if (repaired && tip == Tip::yes)
        host_.msgbox("商品编码检查修复完成。");
}

void GoodsCodeTab::show_quota(const QString& quota)
{
    ui_.label_5->setText(quota);
}

void GoodsCodeTab::show_account(const SmartAccount& account)
{
    // Both read first: each field that changes announces the account, which may be the one given here.
    const QString username = account.username;
    const QString password = account.password;
    ui_.lineEdit->setText(username);
    ui_.lineEdit_3->setText(password);
}

// Qt writes only those fields of a record whose generated flag is set, and the flag of the edited
// cell is set on entry. The row's texts are copied into a GoodsRecord, corrected there by the
// editor and put back into the record. If the check throws, all flags are cleared and the error
// goes on to the caller.
void GoodsCodeTab::spbm_change_item(QSqlRecord& record)
{
    const auto text = [&](const char* field) { return record.value(field).toString(); };
    GoodsRecord goods{record.value("id").toLongLong(), text("spmc"), text("slv"), text("spbm"), text("spbmjc")};
    GoodsEditor::Verdict verdict;
    try {
        Database db = open_database();
        verdict = GoodsEditor(db).spbm_change_item(goods);
    } catch (...) {
        // Unchecked, the typed text would be stored as it stands. With no field to write, the edit is taken back.
        for (int field = 0; field < record.count(); ++field)
            record.setGenerated(field, false);
        throw;
    }

    // True when the user typed a short name in a row without a code and the editor had no
    // objection. The typed text then stays as it is; otherwise the editor's spbmjc replaces it.
    const bool is_own_short_name = record.isGenerated("spbmjc") && goods.spbm.isEmpty() && verdict.complaint.isEmpty();
    set_text(record, "spmc", goods.spmc);
    set_text(record, "slv", goods.slv);
    set_text(record, "spbm", goods.spbm);
    if (!is_own_short_name)
        set_text(record, "spbmjc", goods.spbmjc);
    // The checked code is written along with the edited cell. Only a renaming leaves it as it is.
    if (verdict.code_checked && !record.isGenerated("spmc")) {
        // A rate typed into slv, for example, also writes spbm and spbmjc once the editor has
        // checked the code.
        record.setGenerated("spbm", true);
        record.setGenerated("spbmjc", true);
    }
    if (!verdict.complaint.isEmpty())
        table_.complain(verdict.complaint, verdict.edit_again ? LibraryTable::Reopen::yes : LibraryTable::Reopen::no);
}

void GoodsCodeTab::add_row_spbm()
{
    table_.add_row();
}

void GoodsCodeTab::delete_row_spbm()
{
    table_.delete_selected("确定要删除：\"{}\"等，共{}行?");
}

void GoodsCodeTab::delete_all_spbm()
{
    table_.delete_all();
}

void GoodsCodeTab::search_spbm()
{
    table_.search("查询商品名称", "请输入要查询的商品名称(支持模糊搜索):\n留空时显示所有项目。");
}

void GoodsCodeTab::set_single_spbm()
{
    // The id is taken before the reload, which may move the current row. The signal makes the
    // catalogue tab note this id and open its page.
    if (const auto id = table_.current_id()) {
        spbm_fetchall();
        emit code_wanted(*id);
    }
}

void GoodsCodeTab::set_spbm_batch()
{
    // Read before the reload, which may move the row or filter it out.
    const auto current = table_.current_record();
    if (current)
        spbm_fetchall();
    const QString code =
        QInputDialog::getText(host_.widget(), "批量设置商品编码", "将批量设置空白行的商品编码，默认为：",
                              QLineEdit::Normal, current ? current->value("spbm").toString() : QString());
    // QInputDialog returns an empty text on a cancel too, so a cancel and a blank entry both end
    // here with nothing stored.
    if (code.isEmpty())
        return;

    const FullTableModel& model = table_.model();
    // Column 0 holds the id. Only rows under the present filter are collected, so a search
    // beforehand narrows the batch to its results.
    std::vector<qint64> shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.push_back(model.index(row, 0).data().toLongLong());
    Database db = open_database();
    for (const QString& complaint : set_blank_codes(db, shown, code))
        host_.msgbox(complaint);
    // Repairs what the batch has stored and reloads the table, even if the repair finds nothing to
    // do.
    check_spbm(Tip::no);
    host_.msgbox("批量设置空白行商品编码，完成。");
}

void GoodsCodeTab::delete_mine_spbm()
{
    Database db = open_database();
    const qint64 without_code = clear_mineral_codes(db);
    check_spbm(Tip::no);
    // With 0 the filter stays as it was. Otherwise the table is narrowed to the rows with a blank
    // code, for filling in by hand, and later reloads keep that filter.
    if (without_code == 0) {
        host_.msgbox("不存在矿产类商品编码。");
        return;
    }
    table_.set_filter(blank_code_condition);
    host_.msgbox("删除矿产类商品编码完成。\n请手动补充空白的商品编码。\n点击“查询”按钮，可显示全部。");
}

void GoodsCodeTab::change_oil()
{
    Database db = open_database();
    unify_oil_codes(db);
    check_spbm(Tip::no);
    host_.msgbox("变更石油类完成。");
}

void GoodsCodeTab::update_base_spbm()
{
    rebuild_catalogue(host_.folder());
    spbm_fetchall();
    host_.msgbox("更新商品编码基础数据库完成。");
}

void GoodsCodeTab::match_slv_by_spbm()
{
    const auto options = ask_rate_options(host_.widget());
    if (!options)
        return;
    Database db = open_database();
    // A fixed rate does not depend on the catalogue, so spbmall is examined only when rates are to
    // be found by code.
    if (options->fix_slv.isEmpty()) {
        if (const auto report = spbmall_check(host_.folder()))
            host_.msgbox(*report);
        // Without a catalogue, overwriting would erase every rate.
        if (db.count("SELECT COUNT(*) FROM spbmall") == 0)
            return;
    }
    const RateOutcome outcome = fill_library_rates(db, *options);
    // Nothing was written when there was nothing to fill, so the view is still current.
    if (outcome != RateOutcome::nothing_to_fill)
        spbm_fetchall();
    host_.msgbox(notice_of(outcome));
}

void GoodsCodeTab::add_spbm()
{
    const auto file = choose_code_list(host_, "请选择:商品编码文件", "格式错误，商品编码文件应为txt、xml格式。");
    if (!file)
        return;
    // Any format other than hangxin goes to read_bw_spbm. The same flag picks the error text, so a
    // failure names the reader that ran.
    const bool is_hangxin = file->format == CodeListFile::Format::hangxin;
    host_.guarded(is_hangxin ? "read_hx_sp error:\n{trace}" : "read_bw_sp error:\n{trace}", [&] {
        // Both readers share one signature, so the choice is a plain function pointer. The table
        // is reloaded before the report appears, so the user reads it with the new rows in view.
        const QString report = (is_hangxin ? read_hx_spbm : read_bw_spbm)(host_.folder(), file->path);
        spbm_fetchall();
        host_.msgbox(report);
    });
}

void GoodsCodeTab::import_spbm_excel()
{
    const auto path = choose_workbook_to_import(host_, "请选择商品编码Excel模板文件");
    if (!path)
        return;
    Database db = open_database();
    import_goods_workbook(db, *path);
    spbm_fetchall();
    host_.msgbox("导入Excel成功，已去除重复项。");
}

void GoodsCodeTab::export_spbm_excel()
{
    const auto path = choose_workbook_to_export(host_);
    if (!path)
        return;
    Database db = open_database();
    write_goods_workbook(db, *path);
    host_.msgbox("导出Excel成功。");
}

SmartAccount GoodsCodeTab::typed_account() const
{
    return {ui_.lineEdit->text(), ui_.lineEdit_3->text()};
}

void GoodsCodeTab::smart_spbm_amount()
{
    const QString quota = SmartCodingService(host_.installation()).smart_spbm_amount(typed_account());
    show_quota(quota);
    host_.msgbox("查询完成，余量：" + quota);
}

void GoodsCodeTab::smart_spbm_search()
{
    const SmartCodingService service(host_.installation());
    // Address, account and the list of names are all checked before the service is asked, so a
    // request goes out only when it has something to ask for.
    service.require_address();
    const SmartAccount account = typed_account();
    account.check();
    Database db = open_database();
    const QStringList names = uncoded_goods_names(db);
    if (names.isEmpty())
        throw Refusal("获取失败。原因：无空白的商品名称，不需要匹配。");
    // No value means the request failed; it is refused here, before the quota or the library is
    // touched.
    const auto found = service.my_smart_spbm(account, names);
    if (!found)
        throw Refusal("获取智能编码失败。可能原因：1.网络连接失败。2.接口返回错误。");

    host_.guarded("获取失败。原因：1.网络连接错误，2.接口暂时无法连接。", [&] {
        // Shown before the codes are stored, so the new quota is visible even if storing them
        // fails.
        show_quota(found->smart_spbm_amount);
        store_proposed_codes(db, found->spbm_spmc_list, OilCodes::keep);
        spbm_fetchall();
        host_.msgbox("智能编码查询完成，最新余量：" + found->smart_spbm_amount);
    });
}

Database GoodsCodeTab::open_database() const
{
    return Database(host_.folder().database());
}

} // namespace teskar
