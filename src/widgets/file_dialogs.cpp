/*
 * Sets up a `QFileDialog` for reading or writing and runs it to its end through one shared helper,
 * which turns a cancel into an empty optional.
 */
#include "widgets/file_dialogs.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace teskar {
namespace {

std::optional<QString> chosen_file(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// "Excel Files (*.xls *.xlsx)" gives "xls". A filter without a plain extension, such as "(*)",
// gives an empty text, and the dialog then adds nothing.
QString first_extension(const QString& filter)
{
    static const QRegularExpression extension(R"(\*\.(\w+))");
    return extension.match(filter).captured(1);
}

} // namespace

std::optional<QString> choose_file_to_open(QWidget* parent, const QString& caption, const QString& start,
                                           const QString& filter)
{
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosen_file(dialog);
}

std::optional<QString> choose_file_to_save(QWidget* parent, const QString& caption, const QString& start,
                                           const QString& filter)
{
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog itself adds the extension, so that it asks before the completed name replaces a file.
    dialog.setDefaultSuffix(first_extension(filter));
    // The suffix set above belongs to the first filter, so it has to follow when the user picks
    // another. The captured reference holds, as the connection ends with the dialog.
    QObject::connect(&dialog, &QFileDialog::filterSelected,
                     [&dialog](const QString& chosen) { dialog.setDefaultSuffix(first_extension(chosen)); });
    return chosen_file(dialog);
}

} // namespace teskar
