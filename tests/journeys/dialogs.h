#pragma once

#include <QDialog>
#include <QMessageBox>

#include <deque>
#include <functional>
#include <vector>

namespace teskar::test {

/// A dialog that the program has put before the user.
struct ShownDialog {
    QString title;
    /// A box's message, an input dialog's prompt, or a file dialog's filters joined by ";;".
    QString text;
    /// An input dialog's initial text, or the folder in which a file dialog starts.
    QString initial;
};

/// The user's part in every dialog that holds the program up (`exec`). Dialogs that are merely shown are left alone.
///
/// A box with one button is dismissed. Any other dialog takes the next answer, so give the answers before the click
/// that asks for them. Without one the test fails and the dialog is cancelled; an answer left over fails it too.
class Dialogs final : public QObject {
public:
    Dialogs();
    ~Dialogs() override;

    void answer_button(QMessageBox::StandardButton button);
    /// Presses the button with this caption, in a dialog of any kind.
    void answer_button(const QString& caption);
    /// Confirms an input dialog with this text.
    void answer_text(const QString& text);
    /// Confirms a file dialog with this absolute path.
    void answer_file(const QString& path);
    /// Presses Escape.
    void answer_cancel();
    /// For the program's own dialogs. If the dialog is still open afterwards, it takes the next answer as well.
    void answer_with(std::function<void(QDialog&)> answer);

    /// The texts of the message boxes since the last call.
    QStringList take_messages();
    /// Every dialog so far, oldest first.
    const std::vector<ShownDialog>& shown() const { return shown_; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void deal_with(QDialog& dialog);

    std::deque<std::function<void(QDialog&)>> answers_;
    std::vector<ShownDialog> shown_;
    QStringList messages_;
};

} // namespace teskar::test
