/*
 * Starts the main window, joins its controllers and takes them down again. The constructor checks
 * for another running copy, then my_init claims the marker, prepares the working tables, and
 * builds the settings panel, the agreement gate and the tabs, in that order. The controllers reach
 * shared settings, job slots and messages through the window as their Host, and reach one another
 * through signals wired in connect_tabs. On the way out, jobs stop before the marker is released.
 */
#include "window/falmo_qt.h"

#include "base/product.h"
#include "base/text.h"
#include "batch/ui/batch_command.h"
#include "codes/ui/catalogue_tab.h"
#include "codes/ui/goods_code_tab.h"
#include "customers/ui/customer_tab.h"
#include "importing/ui/list_import.h"
#include "issuing/ui/invoice_tab.h"
#include "output/ui/generate_commands.h"
#include "storage/database.h"
#include "storage/main_row.h"
#include "templates/ui/custom_template_command.h"
#include "widgets/message_box.h"
#include "window/agreement_gate.h"
#include "window/preview_tab.h"
#include "window/settings_panel.h"
#include "window/support_tabs.h"
#include "window/working_view.h"

#include <QCloseEvent>
#include <QFile>

#include <cstdlib>
#include <utility>

namespace teskar {

/// The controllers, in the order in which they start. Each wires its own widgets.
struct FalmoQt::Tabs {
    // Members are built in the order of declaration and destroyed in reverse. A controller that
    // takes another by reference must stand below it, as custom_template does below list_import,
    // catalogue below goods_codes, and invoices below invoice_settings.
    Ui_MainWindow& ui;
    Host& host;

    WorkingView working_view{ui};
    ListImport list_import{ui, host,
                           [this](const Settings& settings) { return smart_coder(host.installation(), settings); }};
    CustomTemplateCommand custom_template{ui, host, list_import};
    BatchCommand batch{ui, host};
    // The last callback reads invoice_settings, which is built later, so it may be called only
    // once the whole struct exists.
    GenerateCommands generate{ui, host, [this] { return list_import.list_mark(); }, [this] { return batch.at_work(); },
                              [this] { return invoice_settings.account().filled_in(); }};
    CustomerTab customers{ui, host};
    GoodsCodeTab goods_codes{ui, host};
    CatalogueTab catalogue{ui, host, goods_codes, [this] { return list_import.list_mark(); }};

    InvoiceSetTab invoice_settings{ui, host};
    InvoiceTab invoices{ui, host, invoice_settings, [this] { return batch.at_work(); }};

    PreviewTab preview{ui, host, [this] { return list_import.list_mark(); }};
    SupportTabs support{ui, host};
};

/// What one controller has to tell another.
void FalmoQt::connect_tabs()
{
    // One guarded slot serves three signals: whichever controller changes the working lines, the
    // view fetches them again, and a failure is shown instead of escaping into Qt's event loop.
    const auto main_fetchall = slot("main_fetchall error:{}", &WorkingView::main_fetchall, &tabs_->working_view);
    connect(&tabs_->list_import, &ListImport::working_lines_changed, this, main_fetchall);
    connect(&tabs_->generate, &GenerateCommands::working_lines_changed, this, main_fetchall);
    connect(&tabs_->catalogue, &CatalogueTab::working_lines_changed, this, main_fetchall);

    GoodsCodeTab* goods_codes = &tabs_->goods_codes;
    connect(&tabs_->list_import, &ListImport::goods_codes_changed, goods_codes, &GoodsCodeTab::spbm_fetchall);
    connect(&tabs_->list_import, &ListImport::quota_reported, goods_codes, &GoodsCodeTab::show_quota);
    connect(&tabs_->list_import, &ListImport::smart_codes_stored, goods_codes,
            [=] { goods_codes->check_spbm(GoodsCodeTab::Tip::no); });
    // The smart-coding account is stored with the settings, but typed on the goods page.
    goods_codes->show_account(settings_panel_->smart_account());
    connect(goods_codes, &GoodsCodeTab::account_typed, settings_panel_.get(), &SettingsPanel::take_smart_account);

    CatalogueTab* catalogue = &tabs_->catalogue;
    connect(&tabs_->working_view, &WorkingView::code_wanted, catalogue, &CatalogueTab::wait_for_line);
    connect(catalogue, &CatalogueTab::lines_coded, &tabs_->working_view, &WorkingView::show_first_mismatch);
    connect(this, &FalmoQt::page_opened, catalogue, &CatalogueTab::forget_choice);

    connect(&tabs_->customers, &CustomerTab::default_chosen, this, [this](Party party, const QString& name) {
        (party == Party::buyer ? ui_.gfmc_label : ui_.xfmc_label)->setText(name);
    });

    connect(this, &FalmoQt::page_opened, &tabs_->preview, [this](Page page) {
        if (page == Page::preview)
            tabs_->preview.update_preview_tab();
    });
    connect(this, &FalmoQt::page_left, &tabs_->invoice_settings, [this](Page page) {
        if (page == Page::invoice_settings)
            tabs_->invoice_settings.save_invoice_set();
    });
    // Completes what closeEvent put off: if the main window was closed over an open batch window,
    // the marker is released now. While the main window is visible, the marker has to stay.
    connect(&tabs_->batch, &BatchCommand::windows_closed, this, [this] {
        if (!isVisible())
            release_marker();
    });
}

FalmoQt::FalmoQt(ProgramFolder folder, Installation installation, const Clock& clock)
    : folder_(std::move(folder)), installation_(std::move(installation)), clock_(clock), marker_(folder_)
{
    ui_.setupUi(this);
    setWindowIcon(QIcon(folder_.ico_file()));
    if (!may_start())
        throw StartAbandoned{EXIT_SUCCESS};
    // The destructor does not run for an object whose constructor throws, so a failed start has to
    // release the marker here. A start declined in may_start has claimed nothing yet.
    if (!guarded("错误信息：{}", [this] { my_init(); })) {
        release_marker();
        throw StartAbandoned{EXIT_FAILURE};
    }
}

FalmoQt::~FalmoQt()
{
    // Stopped while the controllers still exist, since a job may have been started by one of them.
    jobs_.stop();
    test_mail_.stop();
    // The pages outlive the controllers, and the tab widget announces each one that goes.
    ui_.tabWidget->disconnect(this);
    // The batch windows go with the controllers, and the marker stands as long as they do.
    tabs_.reset();
    release_marker();
}

bool FalmoQt::may_start()
{
    // Asked before my_init claims the marker for this copy, and kept because empty_working_tables
    // needs the answer later. The question is shown only if another copy runs.
    another_copy_runs_ = marker_.another_copy_runs();
    return !another_copy_runs_ ||
           show_box(this, QMessageBox::Information, "提示", "已有主程序在运行。\n选择Yes,强制启动，选择No,退出启动。",
                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void FalmoQt::my_init()
{
    marker_.claim();
    dress();
    if (!QFile::exists(folder_.translation()))
        msgbox("依赖文件不存在：qt_zh_CN.qm。");
    // If the tables are emptied at all, it happens before there is a controller that could read
    // the old lines.
    empty_working_tables();

    // The stored settings are in the widgets before any controller can ask for a save.
    settings_panel_ = std::make_unique<SettingsPanel>(ui_, *this);
    // The gate and the settings panel must precede the tabs: agree_detect and settings dereference
    // these pointers, and a controller may call them through its Host as soon as it is built.
    agreement_gate_ = std::make_unique<AgreementGate>(ui_, *this);
    tabs_ = std::make_unique<Tabs>(ui_, *this);

    connect_tabs();
    // Connected last, so that a page change during the set-up is not announced to controllers that
    // are only half wired.
    connect(ui_.tabWidget, &QTabWidget::currentChanged, this, slot("{trace}", &FalmoQt::tab_change, this));
    // Closing runs closeEvent, which stops the jobs and takes over the settings. The explicit exit
    // is needed because other windows, such as the agreement dialog, may still be open and keep
    // the event loop running.
    connect(agreement_gate_.get(), &AgreementGate::refused, this, [this] {
        close();
        QCoreApplication::exit(EXIT_SUCCESS);
    });
    get_config_from_interface();
    tabs_->generate.tell_of_cut_run();
}

void FalmoQt::dress()
{
    const QString& contact = installation_.my_soft_qq;
    // An empty contact drops its prefix too, so the title does not end in a bare label.
    setWindowTitle(fill("{} {} {}", my_soft_name, my_soft_version, contact.isEmpty() ? QString() : "QQ" + contact));

    QPalette colours;
    colours.setColor(backgroundRole(), QColor(159, 195, 245));
    setPalette(colours);

    ui_.generate_excel_pushButton->hide();
}

void FalmoQt::empty_working_tables()
{
    Database db(folder_.database());
    // A missing table has no columns. The refusal travels through my_init to the constructor,
    // which shows it and gives up the start.
    if (db.column_names("main").isEmpty())
        throw Refusal("主表尚未创建，取值错误。");
    // The lines may be the list of a window of the copy that runs here already.
    if (!another_copy_runs_)
        teskar::empty_working_tables(db, WorkingTables::both, Ids::run_on);
}

void FalmoQt::tab_change()
{
    // The tab index is cast straight to Page, so the enumerators must follow the order of the
    // tabs; show_page relies on the same match. The new page is stored before either signal. Going
    // from the invoice settings to the preview, the preview is updated first and the invoice
    // settings are saved after it.
    const Page left = std::exchange(current_page_, static_cast<Page>(ui_.tabWidget->currentIndex()));
    emit page_opened(current_page_);
    emit page_left(left);
}

void FalmoQt::closeEvent(QCloseEvent* event)
{
    // The job goes first: it may hold the database, and the marker must stand for as long as anything writes.
    jobs_.stop();
    test_mail_.stop();
    // Read while the widgets and the settings panel still exist.
    get_config_from_interface();
    // An open batch window goes on using the exchange folders, which a second start would clear.
    if (!tabs_->batch.window_open())
        release_marker();
    event->accept();
}

void FalmoQt::release_marker()
{
    // The destructor calls this too, and an exception leaving a destructor would end the program,
    // so a failure is shown instead.
    guarded("删除启动记录文件失败，原因：{}", [this] { marker_.release(); });
}

const Settings& FalmoQt::settings() const
{
    return settings_panel_->settings();
}

void FalmoQt::get_config_from_interface()
{
    settings_panel_->get_config_from_interface();
}

void FalmoQt::msgbox(const QString& info)
{
    show_notice(this, info);
}

bool FalmoQt::agree_detect()
{
    return agreement_gate_->agree_detect();
}

void FalmoQt::show_page(Page page)
{
    // Changing the index runs tab_change through currentChanged. If the page is already current,
    // Qt emits nothing and no page signal follows.
    ui_.tabWidget->setCurrentIndex(static_cast<int>(page));
}

} // namespace teskar
