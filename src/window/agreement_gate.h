#pragma once

#include "widgets/host.h"
#include "window/agreement_dialog.h"

#include <memory>

class Ui_MainWindow;

namespace teskar {

/// The box "同意使用协议". It starts ticked, is never stored, and presents the agreement when the user clears it.
class AgreementGate final : public QObject {
    Q_OBJECT

public:
    AgreementGate(Ui_MainWindow& ui, Host& host);

    /// Whether the box is ticked; if not, the user has been told.
    bool agree_detect();

signals:
    /// The user does not agree, and the program is to end.
    void refused();

private:
    void agree();
    void agreement_gui();
    void receive_agreement(bool is_agree);

    Ui_MainWindow& ui_;
    Host& host_;
    std::unique_ptr<Agreement_TestDialog> agreement_gui_window_;
};

} // namespace teskar
