#pragma once

#include "ui_main_window.h"
#include "widgets/host.h"
#include "window/run_marker.h"

#include <QMainWindow>

#include <memory>

namespace teskar {

class AgreementGate;
class SettingsPanel;

/// The start has been given up, and the user knows why. The program is to end with this status.
struct StartAbandoned {
    int exit_status;
};

/// The main window. It builds the form, owns the controllers of the tabs and connects them with one another.
class FalmoQt final : public QMainWindow, public Host {
    Q_OBJECT

public:
    /// The application's database connection must be open, and `clock` must outlive the window.
    /// Throws StartAbandoned.
    FalmoQt(ProgramFolder folder, Installation installation, const Clock& clock);
    ~FalmoQt() override;

    Ui_MainWindow& ui() { return ui_; }

    const ProgramFolder& folder() const override { return folder_; }
    const Installation& installation() const override { return installation_; }
    const Clock& clock() const override { return clock_; }
    JobSlot& jobs() override { return jobs_; }
    JobSlot& test_mail_slot() override { return test_mail_; }
    QWidget* widget() override { return this; }
    const Settings& settings() const override;
    void get_config_from_interface() override;
    void msgbox(const QString& info) override;
    bool agree_detect() override;
    void show_page(Page page) override;

signals:
    /// At each change of page, in this order.
    void page_opened(teskar::Page page);
    void page_left(teskar::Page page);

private:
    struct Tabs;

    void my_init();
    bool may_start();
    void dress();
    void empty_working_tables();
    void connect_tabs();
    void tab_change();
    void closeEvent(QCloseEvent* event) override;
    void release_marker();

    const ProgramFolder folder_;
    const Installation installation_;
    const Clock& clock_;
    Ui_MainWindow ui_;
    RunMarker marker_;
    /// As the start found it.
    bool another_copy_runs_ = false;
    JobSlot jobs_;
    JobSlot test_mail_;
    Page current_page_ = Page::main;
    std::unique_ptr<SettingsPanel> settings_panel_;
    std::unique_ptr<AgreementGate> agreement_gate_;
    std::unique_ptr<Tabs> tabs_;
};

} // namespace teskar
