#pragma once

#include "issuing/invoice_log.h"
#include "widgets/host.h"

#include <QStandardItemModel>

class Ui_MainWindow;

namespace teskar {

/// The invoice log on the page 电票下载发送, with its filter, paging, selection and export. It shows the rows as they
/// were when the user last searched or turned a page.
class InvoiceList final : public QObject {
public:
    /// Shows the first page of today's invoices.
    InvoiceList(Ui_MainWindow& ui, Host& host);

    /// The selected invoices, from the top. Throws a Refusal if there are none.
    std::vector<LoggedInvoice> selected_invoices() const;

private:
    enum class Turn { first, preview, next, last, aim }; ///< `preview` is the previous page, `aim` the typed one

    void invoice_tab_init();
    void connect_controls();
    void select_invoice_row();
    void clear_select_invoice();
    InvoiceFilter filter() const;
    int target_page(Turn turn, int page_count) const;
    void invoice_turn_page(Turn turn);
    void show_rows(std::vector<ListedInvoice> rows);
    void export_invoice_data();

    Ui_MainWindow& ui_;
    Host& host_;
    QStandardItemModel invoice_model_;
    std::vector<ListedInvoice> rows_;
    int invoice_current_page_ = 1;
};

} // namespace teskar
