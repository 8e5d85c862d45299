#pragma once

#include "storage/database.h"
#include "templates/mapping.h"
#include "templates/ui/write_through_model.h"
#include "ui_reference_data_dialog.h"
#include "widgets/host.h"

#include <QDialog>

namespace teskar {

/// 自定义导入: the window in which the user maps the columns of any workbook to the fields of a working line, and
/// imports the workbook through that mapping. It has no parent, and the main window stays usable beside it.
class Zdy_ReferenceDataDlg final : public QDialog, private SlotGuard {
    Q_OBJECT

public:
    /// `zdy_excel_path` is the chosen workbook, empty until there is one. It outlives the dialog, for the next one.
    /// Throws Error if the mapping cannot be read.
    Zdy_ReferenceDataDlg(Host& host, QString& zdy_excel_path);

    Ui_ReferenceDataDlg& ui() { return ui_; }

signals:
    /// The import has succeeded: these lines wait to be organized. The receiver may move them away.
    void mysignal(std::vector<teskar::MainRow>& lines);

private:
    void set_up_views();
    void get_config_from_database();
    void connect_controls();

    void open_zdy_excel();
    void read_zdy_excel();
    void sheet_change_event();
    void row_change_event();
    void clear_model();
    void smart_model();
    void move_model(int from_c, int to_c);
    void start_import();
    void show_result(const WorkerMessage& message, std::vector<MainRow>& lines);

    void check_thread() const;
    void check_zdy_filepath() const;
    SheetChoice shown_choice() const;
    QTableView& zdy_custom_model_tableview() const { return *ui_.tableView; }
    QTableView& zdy_custom_excel_tableview() const { return *ui_.tableView_2; }
    Database database() const { return Database(host_.folder().database()); }
    /// The dialog's own box: what its slots throw is shown here, not over the main window.
    void msgbox(const QString& info) override;

    Host& host_;
    QString& zdy_excel_path_;
    Ui_ReferenceDataDlg ui_;
    WriteThroughModel zdy_custom_model_{"custom_model"};
    WriteThroughModel zdy_custom_excel_{"custom_excel"};
    bool importing_ = false;
    bool moving_back_ = false;
};

} // namespace teskar
