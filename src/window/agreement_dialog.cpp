/*
 * Offers the agreement page with two buttons that report through one signal, and lets a close
 * event pass only once the user has agreed.
 */
#include "window/agreement_dialog.h"

#include "forms/pages.h"
#include "ui_agreement_dialog.h"
#include "widgets/message_box.h"

#include <QCloseEvent>

namespace teskar {

Agreement_TestDialog::Agreement_TestDialog()
{
    Ui_Dialog ui;
    ui.setupUi(this);
    ui.textBrowser->setHtml(agreement_page());
    connect(ui.pushButton, &QPushButton::clicked, this, [this] { answer(true); });
    connect(ui.pushButton_2, &QPushButton::clicked, this, [this] { answer(false); });
}

void Agreement_TestDialog::answer(bool is_agree)
{
    // Set before the signal: the receiver may close the dialog during the emit, and closeEvent
    // reads this flag.
    agreed_ = is_agree;
    emit mysignal(is_agree);
}

void Agreement_TestDialog::closeEvent(QCloseEvent* event)
{
    if (!agreed_)
        show_notice(this, "请选择是否同意使用协议，点击下方的同意或不同意。");
    event->setAccepted(agreed_);
}

} // namespace teskar
