#pragma once

#include "codes/smart_coding.h"
#include "storage/database.h"
#include "widgets/library_table.h"

class Ui_MainWindow;

namespace teskar {

/// The goods-code tab: the library's table and the commands on it.
class GoodsCodeTab final : public QObject {
    Q_OBJECT

public:
    GoodsCodeTab(Ui_MainWindow& ui, Host& host);

    /// Reloads the table under its present filter and order. Never throws.
    void spbm_fetchall() { table_.reload(); }
    /// The same, without the filter.
    void show_all() { table_.set_filter({}); }

    enum class Tip { no, yes };
    /// Repairs the whole library, reloads the table, and says so if `tip` asks for it. Reports its own failure.
    void check_spbm(Tip tip);

    /// Shows what is left of the smart-coding quota.
    void show_quota(const QString& quota);
    /// Puts the stored smart-coding account into its fields.
    void show_account(const SmartAccount& account);

signals:
    /// The user wants to choose the code of this row in the catalogue.
    void code_wanted(qint64 id);
    /// The fields of the smart-coding account have changed; they hold this.
    void account_typed(const teskar::SmartAccount& account);

private:
    void spbm_tab_init();
    void spbm_change_item(QSqlRecord& record);

    void add_row_spbm();
    void delete_row_spbm();
    void delete_all_spbm();
    void search_spbm();
    void set_single_spbm();
    void set_spbm_batch();
    void delete_mine_spbm();
    void change_oil();
    void update_base_spbm();
    void match_slv_by_spbm();

    void add_spbm();
    void import_spbm_excel();
    void export_spbm_excel();

    SmartAccount typed_account() const;
    void smart_spbm_amount();
    void smart_spbm_search();

    Database open_database() const;

    Host& host_;
    Ui_MainWindow& ui_;
    LibraryTable table_;
};

} // namespace teskar
