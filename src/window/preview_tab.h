#pragma once

#include "invoice/preview_document.h"
#include "widgets/host.h"
#include "window/preview_table_model.h"

#include <utility>
#include <vector>

class QLabel;
class Ui_MainWindow;

namespace teskar {

/// Shows the documents of the working table one at a time, laid out like an invoice.
class PreviewTab final : public QObject {
    Q_OBJECT

public:
    /// `list_mark` gives the mark of the list that this window has imported (see storage/list_mark.h).
    PreviewTab(Ui_MainWindow& ui, Host& host, std::function<QString()> list_mark);

    /// Builds the page anew from the settings and the working table. It reports a failure itself.
    void update_preview_tab();

private:
    void preview_tab_init();
    void build_page();
    void show_rows(Database& db, std::span<const PreviewRow> rows);
    void show_no_document();
    void show_heading();
    void show_document(const PreviewDocument& document);
    void show_own_side();

    int document_count() const;
    void preview_former();
    void preview_next();
    void preview_turn_page();
    void turn_to(int index);

    Ui_MainWindow& ui_;
    Host& host_;
    std::function<QString()> list_mark_;
    PreviewTableModel preview_model_;
    /// What the form shows in the labels that belong to a document.
    std::vector<std::pair<QLabel*, QString>> design_texts_;
    int preview_invoice_index_ = 0;
};

} // namespace teskar
