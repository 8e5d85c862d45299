/*
 * Opens the agreement when the box is cleared, and either ticks the box again or emits a refusal,
 * depending on the dialog's answer.
 */
#include "window/agreement_gate.h"

#include "ui_main_window.h"

namespace teskar {

AgreementGate::AgreementGate(Ui_MainWindow& ui, Host& host) : ui_(ui), host_(host)
{
    connect(ui_.is_agree_checkBox, &QCheckBox::toggled, this, host_.slot("{}", &AgreementGate::agree, this));
}

bool AgreementGate::agree_detect()
{
    if (ui_.is_agree_checkBox->isChecked())
        return true;
    host_.msgbox("请先勾选 “同意使用协议”。");
    return false;
}

void AgreementGate::agree()
{
    if (!ui_.is_agree_checkBox->isChecked())
        agreement_gui();
}

void AgreementGate::agreement_gui()
{
    // Clearing the box again replaces a dialog that is still held here.
    agreement_gui_window_ = std::make_unique<Agreement_TestDialog>();
    connect(agreement_gui_window_.get(), &Agreement_TestDialog::mysignal, this, &AgreementGate::receive_agreement);
    agreement_gui_window_->show();
}

void AgreementGate::receive_agreement(bool is_agree)
{
    if (is_agree) {
        // This emits toggled, so agree runs inside the call; it finds the box ticked and opens no
        // second dialog.
        ui_.is_agree_checkBox->setChecked(true);
        agreement_gui_window_->close();
    } else {
        emit refused();
    }
}

} // namespace teskar
