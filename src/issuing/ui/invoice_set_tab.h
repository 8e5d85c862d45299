#pragma once

#include "issuing/invoice_settings.h"
#include "widgets/host.h"

class QLineEdit;
class Ui_MainWindow;

namespace teskar {

/// The page 电票设置. Its fields are the live settings; the database only brings them back at the next start.
class InvoiceSetTab final : public QObject {
public:
    /// Fills the page from the database.
    InvoiceSetTab(Ui_MainWindow& ui, Host& host);

    InvoiceAccount account() const;
    MailSettings mail() const;

    /// Stores the page, and shows whatever goes wrong. False if a check has refused the mail settings.
    bool save_invoice_set();

private:
    void invoice_set_tab_init();
    void show_password(QLineEdit& field, const QString& stored);
    void auto_set_email();
    void send_test_email();

    Ui_MainWindow& ui_;
    Host& host_;
};

} // namespace teskar
