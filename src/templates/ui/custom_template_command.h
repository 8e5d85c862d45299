#pragma once

#include "storage/main_row.h"
#include "widgets/host.h"

#include <QObject>

#include <memory>

class Ui_MainWindow;

namespace teskar {

class ListImport;
class Zdy_ReferenceDataDlg;

/// The main page's button 自定义模板: empties the working list, opens the mapping dialog, and has the lines that it
/// imports organized.
class CustomTemplateCommand final : public QObject {
    Q_OBJECT

public:
    CustomTemplateCommand(Ui_MainWindow& ui, Host& host, ListImport& list_import);
    ~CustomTemplateCommand() override;

private:
    void zdy_gui();
    void receive_zdy(std::vector<MainRow>& lines);

    Host& host_;
    ListImport& list_import_;
    QString zdy_excel_path_;
    std::unique_ptr<Zdy_ReferenceDataDlg> zdy_gui_window_;
};

} // namespace teskar
