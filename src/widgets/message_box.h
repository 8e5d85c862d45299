#pragma once

#include <QMessageBox>

namespace teskar {

/// Shows a modal box and returns the button pressed. The text is plain text, whatever it looks like.
QMessageBox::StandardButton show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton default_button = QMessageBox::NoButton);

/// The notice box of all windows: titled "提示：", with one Yes button.
void show_notice(QWidget* parent, const QString& text);

} // namespace teskar
