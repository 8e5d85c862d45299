#pragma once

#include "base/clock.h"
#include "base/program_folder.h"
#include "ui_batch_window.h"

#include <QMainWindow>

#include <functional>
#include <memory>

namespace teskar {

struct HandedOver;
class JobLock;
class PiliangRunthread;

/// The window of batch issuing (批量): it fills the queue, starts and stops a batch, and shows its run log.
/// Destroying it stops the batch and waits for it.
class PiliangFalmoQt final : public QMainWindow {
    Q_OBJECT

public:
    /// `any_at_work` tells whether `at_work` holds for any window on this folder, or a batch of another copy of the
    /// program is at work there. `clock` must outlive the window.
    PiliangFalmoQt(ProgramFolder folder, const Clock& clock, std::function<bool()> any_at_work);
    ~PiliangFalmoQt() override;

    Ui_BatchWindow& ui() { return ui_; }

    /// Whether this window's batch may still touch a file, as it may for some seconds after a stop.
    bool at_work() const;

signals:
    /// The window has closed.
    void closed();

private:
    void move_file();
    void begin_import();
    void start_worker();
    /// Throws a Refusal with the busy text while a batch is at work on the folder, and with the lock file's own reason
    /// if it fails.
    std::unique_ptr<JobLock> take_batch_lock() const;
    void end_import();
    void closeEvent(QCloseEvent* event) override;
    bool batch_runs() const;

    void update2(const QString& msg);
    /// Shows the closing line that asks the user whether `request` is to go out again, and then keeps that the user
    /// has been asked.
    void ask(const QString& line, const HandedOver& request);
    void logBrowser_insert(const QString& text);
    void msgbox(const QString& info);

    const ProgramFolder folder_;
    const Clock& clock_;
    const std::function<bool()> any_at_work_;
    Ui_BatchWindow ui_;
    std::unique_ptr<PiliangRunthread> worker_;
};

} // namespace teskar
