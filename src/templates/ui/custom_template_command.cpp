#include "templates/ui/custom_template_command.h"

#include "importing/ui/list_import.h"
#include "templates/ui/reference_data_dialog.h"
#include "ui_main_window.h"

namespace teskar {

CustomTemplateCommand::CustomTemplateCommand(Ui_MainWindow& ui, Host& host, ListImport& list_import)
    : host_(host), list_import_(list_import)
{
    host_.on_click(ui.read_zdy_data_pushButton, "zdy_gui error:{}", &CustomTemplateCommand::zdy_gui, this);
}

CustomTemplateCommand::~CustomTemplateCommand() = default;

void CustomTemplateCommand::zdy_gui()
{
    if (!list_import_.may_import())
        return;
    host_.get_config_from_interface();
    host_.jobs().require_idle();

    // The dialog may close without an import, and 生成 must not then write the list that the view no longer shows.
    list_import_.empty_working_list();

    // An earlier dialog goes: no job is running, and it would show a mapping that this one changes.
    zdy_gui_window_ = std::make_unique<Zdy_ReferenceDataDlg>(host_, zdy_excel_path_);
    connect(zdy_gui_window_.get(), &Zdy_ReferenceDataDlg::mysignal, this, &CustomTemplateCommand::receive_zdy);
    zdy_gui_window_->show();
}

void CustomTemplateCommand::receive_zdy(std::vector<MainRow>& lines)
{
    host_.guarded("{}", [&] { list_import_.start_organizing(std::move(lines)); });
}

} // namespace teskar
