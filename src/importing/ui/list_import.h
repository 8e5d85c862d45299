#pragma once

#include "codes/smart_codes.h"
#include "storage/main_row.h"
#include "widgets/host.h"

#include <QObject>

class QStatusBar;
class QTableView;
class Ui_MainWindow;

namespace teskar {

struct ListSummary;

struct ListJob;

/// The import commands of the main page, and what the window does with the messages of a list job.
class ListImport final : public QObject {
    Q_OBJECT

public:
    /// Gives the smart-coding client for a job with these settings.
    using SmartCoderSource = std::function<SmartCoder(const Settings&)>;

    ListImport(Ui_MainWindow& ui, Host& host, SmartCoderSource smart_coder = {});

    /// What every import begins with: the agreement gate, the refusal to run inside an archive, and loading the
    /// catalogue if there is none yet. False, with the user told, if the import must not go on.
    bool may_import();

    /// Empties the working tables and the status line, as an import does when it starts, for lines that are to come
    /// another way: nothing of an earlier list may then be generated. Throws Error if the tables can't be emptied.
    void empty_working_list();

    /// Starts organizing lines that have been read and checked. Throws a Refusal while another job runs.
    void start_organizing(std::vector<MainRow> lines);

    /// The mark of the list that this window has put into the working tables, or of the one that its job is
    /// organizing; empty if it has none (see storage/list_mark.h).
    const QString& list_mark() const { return list_mark_; }

signals:
    /// Table `shadow` has changed. The working view must hold its new rows when the emission returns.
    void working_lines_changed();
    /// A list job has ended; it may have added to the goods-code library.
    void goods_codes_changed();
    /// What is left of the smart-coding quota.
    void quota_reported(const QString& quota);
    /// A job that has ended has written codes of the smart-coding service into the library, which wants checking.
    void smart_codes_stored();

private:
    using JobBody = std::function<WorkerMessage(const ListJob&, MessageSink&)>;

    void read_simple_data_to_db2();
    void read_data_to_db2();
    bool check_zip_file();
    void start_import(WorkerJob kind, const JobBody& body);
    void start(WorkerJob kind, const JobBody& body);

    void show_result(const WorkerMessage& message);
    void show_failure(const QString& reason);
    void show_success();
    void announce_changes();
    void set_view_col();
    void show_sum(const ListSummary& summary);
    void copy_main_tableview(const QString& list_text);

    Host& host_;
    QTableView& view_;
    QStatusBar& status_bar_;
    SmartCoderSource smart_coder_;
    QString list_mark_;
    bool smart_coded_ = false;
};

} // namespace teskar
