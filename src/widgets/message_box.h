#pragma once

#include <QMessageBox>

namespace teskar {

/// Shows a modal box and returns the button pressed. The text is plain text, whatever it looks like.
QMessageBox::StandardButton show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons);

/// The notice box of all windows: titled "提示：", with one Yes button.
void show_notice(QWidget* parent, const QString& text);

/// The question before something is deleted: titled "提示：", with Yes and No. Whether the user said Yes.
bool confirm(QWidget* parent, const QString& question);

/// A warning with the buttons "是" and "否". Whether the user chose "是".
bool confirm_despite_warning(QWidget* parent, const QString& title, const QString& warning);

} // namespace teskar
