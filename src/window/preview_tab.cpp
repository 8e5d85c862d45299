#include "window/preview_tab.h"

#include "base/capitals.h"
#include "base/console.h"
#include "base/text.h"
#include "storage/database.h"
#include "storage/list_mark.h"
#include "storage/main_row.h"
#include "ui_main_window.h"
#include "window/figure_delegate.h"

#include <algorithm>

namespace teskar {
namespace {

QString paragraphs(const QStringList& texts)
{
    return "<html><head/><body><p>" + texts.join("</p><p>") + "</p></body></html>";
}

} // namespace

PreviewTab::PreviewTab(Ui_MainWindow& ui, Host& host, std::function<QString()> list_mark)
    : ui_(ui), host_(host), list_mark_(std::move(list_mark))
{
    for (QLabel* label : {ui.label_30, ui.label_31, ui.label_32, ui.label_33, ui.label_75, ui.label_77, ui.label_74,
                          ui.label_72, ui.label_23})
        design_texts_.emplace_back(label, label->text());
    preview_tab_init();
    host_.on_click(ui_.pushButton_43, "{}", &PreviewTab::preview_former, this);
    host_.on_click(ui_.pushButton_44, "{}", &PreviewTab::preview_next, this);
    connect(ui_.preview_page_number_spinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            host_.slot("{}", &PreviewTab::preview_turn_page, this));
}

void PreviewTab::preview_tab_init()
{
    print_line("self.preview_tab_init is running.");
    QTableView* grid = ui_.preview_tableView;
    grid->setModel(&preview_model_);
    grid->setItemDelegate(new FigureDelegate(grid));
    grid->hideColumn(PreviewTableModel::id);
    int column = PreviewTableModel::xmmc;
    for (const int width : {200, 145, 80, 100, 110, 110, 50, 100})
        grid->setColumnWidth(column++, width);
    grid->setTextElideMode(Qt::ElideNone);
    // A wrapped text would still end in an ellipsis.
    grid->setWordWrap(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void PreviewTab::update_preview_tab()
{
    print_line("self.update_preview_tab is running.");
    try {
        build_page();
    } catch (const std::exception& error) {
        print_line(describe(error, "{}\n{trace}"));
        host_.msgbox(describe(error, "{}"));
    }
}

void PreviewTab::build_page()
{
    host_.get_config_from_interface();
    show_heading();

    Database db(host_.folder().database());
    const bool own_list = holds_own_list(db, list_mark_());
    const QStringList djh_list = own_list ? document_numbers(db) : QStringList();
    print_line("djh_data: " + djh_list.join(", "));
    if (djh_list.empty()) {
        show_no_document();
        show_rows(db, {});
        if (!own_list)
            throw Refusal(list_of_another_window);
        return;
    }
    if (preview_invoice_index_ >= djh_list.size())
        preview_invoice_index_ = 0;

    const PreviewDocument document =
        preview_document(read_document(db, djh_list[preview_invoice_index_]), host_.settings());
    show_rows(db, document.rows);
    ui_.label_23->setText(fill("总{}页", djh_list.size()));
    show_own_side();
    show_document(document);
}

void PreviewTab::show_rows(Database& db, std::span<const PreviewRow> rows)
{
    write_preview(db, rows);
    preview_model_.reload();
}

void PreviewTab::show_no_document()
{
    for (const auto& [label, text] : design_texts_)
        label->setText(text);
    ui_.remark_textBrowser->clear();
}

void PreviewTab::show_heading()
{
    const Settings& settings = host_.settings();
    ui_.label_55->setText(host_.clock().now().date().toString(Qt::ISODate));
    if (!settings.is_platform()) {
        const bool electronic = settings.kplx == InvoiceType::electronic;
        ui_.label_24->setText(paragraphs(
            {electronic ? "XX增值税电子普通发票(预览)" : "XX增值税普通发票(预览)", "【仅供参考，请以实际为准】"}));
    }

    // On a purchase invoice we are the buyer. Only the captions change places.
    const QString buyer = paragraphs({"购", "买", "方"});
    const QString seller = paragraphs({"销", "售", "方"});
    ui_.label_79->setText(settings.is_purchase() ? "收购" : "");
    ui_.label_59->setText(settings.is_purchase() ? seller : buyer);
    ui_.label_58->setText(settings.is_purchase() ? buyer : seller);
}

void PreviewTab::show_document(const PreviewDocument& document)
{
    ui_.label_30->setText(document.gfmc);
    ui_.label_31->setText(document.gfsh);
    ui_.label_32->setText(document.gfdzdh);
    ui_.label_33->setText(document.gfyhzh);
    ui_.remark_textBrowser->setPlainText(document.remark);

    const Decimal jshj_sum = document.je_sum + document.se_sum;
    ui_.label_75->setText(document.je_sum.plain_text());
    ui_.label_77->setText(document.se_sum.plain_text());
    ui_.label_74->setText(jshj_sum.plain_text());
    print_line("jshj_sum: " + jshj_sum.plain_text());
    // An amount too large for words must not stand beside the words of the document before.
    ui_.label_72->clear();
    ui_.label_72->setText(cncurrency(jshj_sum));
}

void PreviewTab::show_own_side()
{
    const Settings& settings = host_.settings();
    ui_.label_35->setText(settings.seller.xfmc);
    ui_.label_37->setText(settings.seller.xfsh);
    ui_.label_39->setText(settings.seller.xfdzdh);
    ui_.label_41->setText(settings.seller.xfyhzh);
    ui_.label_43->setText(settings.skr);
    ui_.label_44->setText(settings.fhr);
    ui_.label_46->setText(settings.kpr + "[实际登录开票软件的用户名]");
}

int PreviewTab::document_count() const
{
    Database db(host_.folder().database());
    return document_numbers(db).size();
}

void PreviewTab::preview_former()
{
    if (preview_invoice_index_ == 0)
        throw Refusal("当前为第一张。");
    turn_to(preview_invoice_index_ - 1);
}

void PreviewTab::preview_next()
{
    if (preview_invoice_index_ == document_count() - 1)
        throw Refusal("当前为最后一张。");
    turn_to(preview_invoice_index_ + 1);
}

void PreviewTab::turn_to(int index)
{
    preview_invoice_index_ = index;
    QSpinBox* page_number = ui_.preview_page_number_spinBox;
    // A new number turns the page by itself. The box stays put if it shows the number already, or is at its maximum.
    if (page_number->value() == std::min(index + 1, page_number->maximum()))
        update_preview_tab();
    else
        page_number->setValue(index + 1);
}

void PreviewTab::preview_turn_page()
{
    preview_invoice_index_ = ui_.preview_page_number_spinBox->value() - 1;
    if (preview_invoice_index_ < document_count()) {
        update_preview_tab();
        return;
    }
    host_.msgbox("请输入有效的页码。");
    preview_invoice_index_ = 0;
    ui_.preview_page_number_spinBox->setValue(1);
}

} // namespace teskar
