#pragma once

#include "widgets/host.h"

#include <QObject>

class Ui_MainWindow;

namespace teskar {

/// The buttons 生成 and 生成excel of the main page. Both commands run in the interface thread. While 生成 rewrites the
/// import folder it holds the batch lock, so that no batch starts there meanwhile.
class GenerateCommands final : public QObject {
    Q_OBJECT

public:
    /// `list_mark` gives the mark of the list that this window has imported (see storage/list_mark.h).
    /// `batch_at_work` tells whether a batch is feeding the import folder.
    /// `has_invoice_account` tells whether the account at the invoice-PDF service is filled in.
    GenerateCommands(Ui_MainWindow& ui, Host& host, std::function<QString()> list_mark,
                     std::function<bool()> batch_at_work, std::function<bool()> has_invoice_account);

    /// Tells of a run of 生成 that was cut off, and withdraws its requests whose files were never written.
    void tell_of_cut_run();

signals:
    /// Table `shadow` has changed. The working view must hold its new rows when the emission returns.
    void working_lines_changed();

private:
    using Command = void (GenerateCommands::*)();

    void run(Command command);
    void gen_fp_xml();
    void gen_import_files(const Settings& settings);
    void gen_paper_lists();
    bool confirm_seller(const Seller& seller);

    Host& host_;
    std::function<QString()> list_mark_;
    std::function<bool()> batch_at_work_;
    std::function<bool()> has_invoice_account_;
};

} // namespace teskar
