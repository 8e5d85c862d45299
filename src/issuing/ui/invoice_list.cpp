#include "issuing/ui/invoice_list.h"

#include "base/text.h"
#include "sheets/workbook_writer.h"
#include "ui_main_window.h"
#include "widgets/file_dialogs.h"

#include <QMouseEvent>

#include <algorithm>

namespace teskar {
namespace {

constexpr int page_size = 100;

/// In the order of table `invoice`.
constexpr struct {
    const char* caption;
    int width;
    bool hidden = false;
} columns[] = {
    {"id", 0, true},         {"发票请求流水号", 100}, {"hash", 0, true},
    {"发票代码", 100},       {"发票号码", 70},        {"开票日期", 70},
    {"购方名称", 100},       {"购方税号", 100},       {"销方名称", 100},
    {"销方税号", 100, true}, {"金额", 80, true},      {"税额", 80, true},
    {"含税金额", 80, true},  {"邮箱", 100},           {"结果", 30},
    {"发送提示", 100},       {"手机", 90, true},      {"结果", 30, true},
    {"发送提示", 100, true},
};

// A box that opens while an arrow is pressed takes the mouse button's release. Unless the desktop moves the focus too,
// the arrow would go on stepping, with one box after another.
void release_arrow(QSpinBox& spin_box)
{
    QMouseEvent release(QEvent::MouseButtonRelease, {}, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&spin_box, &release);
}

} // namespace

InvoiceList::InvoiceList(Ui_MainWindow& ui, Host& host) : ui_(ui), host_(host)
{
    invoice_tab_init();
    host_.guarded("{trace}", [this] { invoice_turn_page(Turn::first); });
    connect_controls();
}

void InvoiceList::invoice_tab_init()
{
    for (QDateEdit* field : {ui_.dateEdit, ui_.dateEdit_2}) {
        if (field->date() == QDate(2000, 1, 1))
            field->setDate(host_.clock().now().date());
    }

    QTableView& view = *ui_.invoice_tableView;
    invoice_model_.setColumnCount(std::size(columns));
    view.setModel(&invoice_model_);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setSelectionMode(QAbstractItemView::ContiguousSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int column = 0; const auto& [caption, width, hidden] : columns) {
        invoice_model_.setHeaderData(column, Qt::Horizontal, caption);
        view.setColumnWidth(column, width);
        view.setColumnHidden(column++, hidden);
    }
}

void InvoiceList::connect_controls()
{
    const auto turn_to = [this](Turn turn) {
        return host_.slot("{trace}", &InvoiceList::invoice_turn_page, this, turn);
    };
    connect(ui_.pushButton_4, &QPushButton::clicked, this, turn_to(Turn::first));
    connect(ui_.lineEdit_8, &QLineEdit::returnPressed, this, turn_to(Turn::first));
    connect(ui_.pushButton_34, &QPushButton::clicked, this, turn_to(Turn::first));
    connect(ui_.pushButton_32, &QPushButton::clicked, this, turn_to(Turn::preview));
    connect(ui_.pushButton_33, &QPushButton::clicked, this, turn_to(Turn::next));
    connect(ui_.pushButton_35, &QPushButton::clicked, this, turn_to(Turn::last));
    connect(ui_.spinBox, qOverload<int>(&QSpinBox::valueChanged), this, turn_to(Turn::aim));

    connect(ui_.pushButton_31, &QPushButton::clicked, this, &InvoiceList::select_invoice_row);
    connect(ui_.pushButton_36, &QPushButton::clicked, this, &InvoiceList::clear_select_invoice);
    host_.on_click(ui_.pushButton_42, "{}", &InvoiceList::export_invoice_data, this);
}

void InvoiceList::select_invoice_row()
{
    ui_.invoice_tableView->selectAll();
}

void InvoiceList::clear_select_invoice()
{
    ui_.invoice_tableView->clearSelection();
}

std::vector<LoggedInvoice> InvoiceList::selected_invoices() const
{
    QModelIndexList selected = ui_.invoice_tableView->selectionModel()->selectedRows();
    if (selected.isEmpty())
        throw Refusal("未选中任何行。");
    std::sort(selected.begin(), selected.end());

    std::vector<LoggedInvoice> invoices;
    for (const QModelIndex& index : selected)
        invoices.push_back(rows_.at(index.row()).invoice);
    return invoices;
}

InvoiceFilter InvoiceList::filter() const
{
    return {.first_day = ui_.dateEdit->date(), .last_day = ui_.dateEdit_2->date(), .buyer = ui_.lineEdit_8->text()};
}

int InvoiceList::target_page(Turn turn, int page_count) const
{
    switch (turn) {
    case Turn::preview:
        return std::max(invoice_current_page_ - 1, 1);
    case Turn::next:
        return std::min(invoice_current_page_ + 1, page_count);
    case Turn::last:
        return page_count;
    case Turn::aim:
        return ui_.spinBox->value();
    case Turn::first:
        break;
    }
    return 1;
}

void InvoiceList::invoice_turn_page(Turn turn)
{
    InvoiceLog log(host_.folder().database());
    const int page_count = std::max(static_cast<int>((log.count(filter()) + page_size - 1) / page_size), 1);
    ui_.label_16->setText(fill("/{}", page_count));

    const int page = target_page(turn, page_count);
    if (page > page_count) {
        release_arrow(*ui_.spinBox);
        throw Refusal("页码错误。");
    }
    show_rows(log.page(filter(), (page - 1) * page_size, page_size));
    invoice_current_page_ = page;

    const QSignalBlocker no_second_load(ui_.spinBox);
    ui_.spinBox->setValue(page);
}

void InvoiceList::show_rows(std::vector<ListedInvoice> rows)
{
    rows_ = std::move(rows);
    invoice_model_.setRowCount(0);
    for (const ListedInvoice& row : rows_) {
        QList<QStandardItem*> items;
        for (const Value& value : row.columns)
            items << new QStandardItem(value_text(value));
        invoice_model_.appendRow(items);
    }
}

void InvoiceList::export_invoice_data()
{
    const auto path =
        choose_file_to_save(host_.widget(), "请选择存储位置", host_.folder().root(), "Excel Files (*.xls *.xlsx)");
    if (!path)
        return;
    if (!path->endsWith(".xls") && !path->endsWith(".xlsx"))
        throw Refusal("格式错误。");

    write_workbook(*path, {{.name = "invoice", .rows = InvoiceLog(host_.folder().database()).export_rows(filter())}});
    host_.msgbox("导出Excel成功。");
}

} // namespace teskar
