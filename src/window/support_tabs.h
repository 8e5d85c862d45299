#pragma once

#include "widgets/host.h"

#include <QObject>

class Ui_MainWindow;

namespace teskar {

/// The help tab, the about tab and the buttons that reach the support contact.
class SupportTabs final : public QObject {
    Q_OBJECT

public:
    SupportTabs(Ui_MainWindow& ui, Host& host);

private:
    void about_tab_init(Ui_MainWindow& ui);
    const QString& contact() const;
    void copy_qq();
    void online_talk();

    Host& host_;
};

} // namespace teskar
