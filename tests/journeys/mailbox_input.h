#pragma once

#include "journeys/user_input.h"
#include "support/mail_server.h"
#include "ui_main_window.h"

namespace teskar::test {

/// Types an account of the PDF service, and a mailbox at the mail server stand-in, into the page 电票设置, which must
/// be open. Leaving the page saves them.
inline void type_account_and_mailbox(Ui_MainWindow& ui)
{
    type(ui.lineEdit_13, "shop");
    type(ui.lineEdit_11, "abc123");
    type(ui.lineEdit_9, "shop@example.com");
    type(ui.lineEdit_4, MailServer::host);
    type(ui.lineEdit_5, "465");
    type(ui.lineEdit_6, MailServer::password);
}

} // namespace teskar::test
