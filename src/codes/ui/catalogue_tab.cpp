/*
 * Shows the catalogue table spbmall and hands the code of its current row to whatever waits for
 * one. wait_for_goods and wait_for_line note who is waiting and open the catalogue page. A double
 * click then serves a waiting library row first, next a waiting working line, and with neither it
 * copies the code to the clipboard. Serving stores the code, refreshes the goods tab and opens the
 * page that the request came from.
 */
#include "codes/ui/catalogue_tab.h"

#include "base/text.h"
#include "codes/goods_library.h"
#include "codes/ui/goods_code_tab.h"
#include "platform/clipboard.h"
#include "ui_main_window.h"

namespace teskar {
namespace {

// Both count the model's columns from 0, so count_column is the ninth and last entry of
// catalogue_columns.
constexpr int id_column = 0;
constexpr int count_column = 8;

const std::vector<LibraryColumn> catalogue_columns = {
    {"id"}, {"商品编码", 150}, {"商品名称", 100}, {"商品编码简称", 100}, {"税率", 50}, {"关键字", 400}, {"-"}, {"-"},
    {"-"}};

} // namespace

CatalogueTab::CatalogueTab(Ui_MainWindow& ui, Host& host, GoodsCodeTab& goods, std::function<QString()> list_mark)
    : host_(host), ui_(ui), goods_(goods), list_mark_(std::move(list_mark)),
      spbmall_model_(new FullTableModel("spbmall", this))
{
    spbmall_tab_init();
    connect_controls();
}

void CatalogueTab::spbmall_tab_init()
{
    QTableView& view = *ui_.spbmall_tableView;
    // Cells cannot be edited here, which leaves the double click free for handing over a code.
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setModel(spbmall_model_);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    lay_out_columns(view, catalogue_columns);
    view.horizontalHeader()->setStretchLastSection(true);
    show_all_spbmall();
}

void CatalogueTab::connect_controls()
{
    host_.on_click(ui_.pushButton, "{}", &CatalogueTab::search_spbmall, this);
    connect(ui_.keyword_lineEdit, &QLineEdit::returnPressed, this,
            host_.slot("{}", &CatalogueTab::search_spbmall, this));
    host_.on_click(ui_.pushButton_2, "{}", &CatalogueTab::set_single_spbm_back, this);
    host_.on_click(ui_.pushButton_41, "{}", &CatalogueTab::show_common_spbmall, this);
    host_.on_click(ui_.pushButton_3, "{}", &CatalogueTab::show_all_spbmall, this);
    connect(ui_.spbmall_tableView, &QTableView::doubleClicked, this,
            host_.slot("{}", &CatalogueTab::spbmall_double_click, this));

    connect(&goods_, &GoodsCodeTab::code_wanted, this, &CatalogueTab::wait_for_goods);
}

void CatalogueTab::search_spbmall()
{
    // The keyword is pasted into SQL literals, so a quote is doubled: a'b becomes a''b. An empty
    // keyword gives LIKE '%%', which matches each row that has text in one of the three fields.
    const QString keyword = trim(ui_.keyword_lineEdit->text()).replace('\'', "''");
    spbmall_model_->show_only(fill("spmc LIKE '%{0}%' OR spbmjc LIKE '%{0}%' OR gjz LIKE '%{0}%'", keyword));
    if (spbmall_model_->rowCount() == 0)
        host_.msgbox("未找到相关项目。\n请修改关键词后，再进行查询。");
}

void CatalogueTab::show_all_spbmall()
{
    // setSort only notes the order, so it has to come before the call that loads the rows.
    spbmall_model_->setSort(id_column, Qt::AscendingOrder);
    spbmall_model_->show_only({});
}

void CatalogueTab::show_common_spbmall()
{
    Database db(host_.folder().database());
    // The counts are renewed before the sort that ranks by them.
    count_common_codes(db);
    spbmall_model_->sort(count_column, Qt::DescendingOrder);
}

void CatalogueTab::wait_for_goods(qint64 id)
{
    current_spbm_id_ = id;
    host_.show_page(Page::catalogue);
}

void CatalogueTab::wait_for_line(const QString& spmc)
{
    current_spmc_ = spmc;
    // A library row that was left waiting would be served first, and get this line's code.
    current_spbm_id_.reset();
    host_.show_page(Page::catalogue);
}

// Opening the catalogue page clears nothing, or the request that led there would be lost.
void CatalogueTab::forget_choice(Page opened)
{
    if (opened == Page::main)
        current_spmc_.reset();
    else if (opened == Page::goods_codes)
        current_spbm_id_.reset();
}

ChosenCode CatalogueTab::chosen_code() const
{
    const QModelIndex current = ui_.spbmall_tableView->currentIndex();
    if (!current.isValid())
        throw Refusal("未选中任何行数据。");
    const QSqlRecord entry = spbmall_model_->record(current.row());
    return {entry.value("spbm").toString(), entry.value("spbmjc").toString(), entry.value("zzssl").toString()};
}

void CatalogueTab::spbmall_double_click()
{
    if (current_spbm_id_)
        set_single_spbm_back();
    else if (current_spmc_)
        set_main_spbm_back();
    else
        copy_row_spbm();
}

void CatalogueTab::set_single_spbm_back()
{
    // Read first: if no row is current this throws, and the library row goes on waiting for
    // another try.
    const ChosenCode code = chosen_code();
    Database db(host_.folder().database());
    // No value means that no row took the code, and the command is refused. A text is shown before
    // the command goes on, and an empty text means there is nothing to report.
    const auto complaint = current_spbm_id_ ? assign_to_goods(db, *current_spbm_id_, code) : std::nullopt;
    current_spbm_id_.reset();
    if (!complaint)
        throw Refusal("“商品编码”未选中任何行数据。\n请先切换到“商品编码”，选择一行。");
    if (!complaint->isEmpty())
        host_.msgbox(*complaint);
    goods_.spbm_fetchall();
    host_.show_page(Page::goods_codes);
    host_.msgbox("设置成功。");
}

void CatalogueTab::set_main_spbm_back()
{
    const ChosenCode code = chosen_code();
    // Copied before the page opens, because forget_choice(Page::main) empties current_spmc_.
    const QString spmc = current_spmc_.value();
    host_.show_page(Page::main);

    Database db(host_.folder().database());
    // The mark is asked for at this moment, so it belongs to the list imported now and not to the
    // one at construction.
    const QString complaint = assign_to_lines(db, spmc, code, list_mark_());
    goods_.show_all();
    emit working_lines_changed();
    emit lines_coded();
    if (!complaint.isEmpty())
        host_.msgbox(complaint);
    host_.msgbox("设置成功。");
}

void CatalogueTab::copy_row_spbm()
{
    set_clipboard(chosen_code().spbm);
    host_.msgbox("复制商品编码成功。");
}

} // namespace teskar
