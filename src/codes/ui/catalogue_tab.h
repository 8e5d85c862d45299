#pragma once

#include "codes/code_assignment.h"
#include "widgets/full_table_model.h"
#include "widgets/host.h"

class Ui_MainWindow;

namespace teskar {

class GoodsCodeTab;

/// The catalogue tab: browsing the classification codes, and handing the chosen one to the library row or the
/// working line that waits for it.
class CatalogueTab final : public QObject {
    Q_OBJECT

public:
    /// `list_mark` gives the mark of the list that this window has imported (see storage/list_mark.h).
    CatalogueTab(Ui_MainWindow& ui, Host& host, GoodsCodeTab& goods, std::function<QString()> list_mark);

    /// The working lines of these goods wait for the code that the user chooses here.
    void wait_for_line(const QString& spmc);
    /// Forgets what waits for a code once the user has gone back to the page that it waits on.
    void forget_choice(Page opened);

signals:
    /// Table `shadow` has changed. The working view must have been reloaded when this returns.
    void working_lines_changed();
    /// Follows `working_lines_changed` when the lines of one goods name have taken the chosen code. Some may now carry
    /// the mismatch marker.
    void lines_coded();

private:
    void spbmall_tab_init();
    void connect_controls();

    void search_spbmall();
    void show_all_spbmall();
    void show_common_spbmall();

    void wait_for_goods(qint64 id);

    /// Throws Refusal if no row is current.
    ChosenCode chosen_code() const;
    void spbmall_double_click();
    void set_single_spbm_back();
    void set_main_spbm_back();
    void copy_row_spbm();

    Host& host_;
    Ui_MainWindow& ui_;
    GoodsCodeTab& goods_;
    std::function<QString()> list_mark_;
    FullTableModel* spbmall_model_;
    std::optional<qint64> current_spbm_id_; ///< the library row that waits for a code
    std::optional<QString> current_spmc_;   ///< the goods name of the working line that waits for a code
};

} // namespace teskar
