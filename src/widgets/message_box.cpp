/*
 * Runs each box modally. The text is set only after the format has become plain text, so markup in
 * a name or an error message appears literally. Notices and deletion questions go through
 * show_box, while the warning builds its own box for its captions.
 */
#include "widgets/message_box.h"

#include <QPushButton>

namespace teskar {

QMessageBox::StandardButton show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, {}, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.exec();
    return box.standardButton(box.clickedButton());
}

void show_notice(QWidget* parent, const QString& text)
{
    show_box(parent, QMessageBox::Information, "提示：", text, QMessageBox::Yes);
}

bool confirm(QWidget* parent, const QString& question)
{
    // Escape or closing the box counts as No, the one button with the No role, so nothing is
    // confirmed by accident.
    return show_box(parent, QMessageBox::Question, "提示：", question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

bool confirm_despite_warning(QWidget* parent, const QString& title, const QString& warning)
{
    QMessageBox box(QMessageBox::Warning, title, {}, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(warning);
    const QPushButton* yes = box.addButton("是", QMessageBox::YesRole);
    box.addButton("否", QMessageBox::NoRole);
    box.exec();
    // Buttons with their own captions have no standard value, so the pointer is compared.
    return box.clickedButton() == yes;
}

} // namespace teskar
