/*
 * Collects one line of text: accept keeps it, while skip closes the dialog with the same result
 * code but leaves result_ empty.
 */
#include "codes/ui/slv_input_dialog.h"

namespace teskar {

SlvInputDialog::SlvInputDialog(QWidget* parent) : QDialog(parent)
{
    ui_.setupUi(this);
    connect(ui_.ok_button, &QPushButton::clicked, this, &SlvInputDialog::accept);
    connect(ui_.cancel_button, &QPushButton::clicked, this, &SlvInputDialog::skip);
}

void SlvInputDialog::accept()
{
    result_ = ui_.lineEdit->text();
    QDialog::accept();
}

// Calls the base class directly, since the override would store the typed text.
void SlvInputDialog::skip()
{
    QDialog::accept();
}

} // namespace teskar
