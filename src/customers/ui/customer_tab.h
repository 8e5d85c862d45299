#pragma once

#include "customers/customer_library.h"
#include "widgets/library_table.h"

class Ui_MainWindow;

namespace teskar {

/// The page "客户编码": the customer library, and the commands that fill it.
class CustomerTab final : public QObject {
    Q_OBJECT

public:
    CustomerTab(Ui_MainWindow& ui, Host& host);

    /// Loads the view anew, under its present filter and order.
    void khbm_fetchall() { table_.reload(); }

signals:
    /// The choice is stored, and the settings are to show it.
    void default_chosen(teskar::Party party, const QString& name);

private:
    void khbm_tab_init(Ui_MainWindow& ui);
    void khbm_change_item(QSqlRecord& record);

    void add_row_khbm();
    void delete_row_khbm();
    void delete_all_khbm();
    void search_khbm();
    void set_default_buyer();
    void set_default_seller();
    void add_khbm();
    void import_khbm_excel();
    void export_khbm_excel();
    void smart_add_row_khbm();

    void set_default(Party party, const QString& word);
    void store(const std::vector<Customer>& customers);
    Database open_database() const;

    Host& host_;
    LibraryTable table_;
};

} // namespace teskar
