#include "widgets/message_box.h"

namespace teskar {

QMessageBox::StandardButton show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button)
{
    QMessageBox box(icon, title, {}, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setDefaultButton(default_button);
    box.exec();
    return box.standardButton(box.clickedButton());
}

void show_notice(QWidget* parent, const QString& text)
{
    show_box(parent, QMessageBox::Information, "提示：", text, QMessageBox::Yes);
}

} // namespace teskar
