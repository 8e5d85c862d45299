#pragma once

#include <QApplication>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QComboBox;
class QTableView;

// What a user does with a widget, and sees in it. As for a user, the widget must be visible and enabled, or the test
// fails: open its page first.
namespace teskar::test {

/// Presses a button, or toggles a check box.
void click(QAbstractButton* button);
void set_checked(QAbstractButton* box, bool checked);
/// Replaces the text of a field, a spin box or an editable combo box, key by key.
void type(QWidget* field, const QString& text);
void press(QWidget* widget, Qt::Key key);
/// Picks the item with this text.
void choose(QComboBox* box, const QString& item);

/// With Qt::ShiftModifier or Qt::ControlModifier, the click extends the selection.
void click_cell(QTableView* view, int row, int column, Qt::KeyboardModifiers modifiers = {});
void double_click_cell(QTableView* view, int row, int column);
/// Opens the cell's editor with a double click, types the text and confirms it.
void edit_cell(QTableView* view, int row, int column, const QString& text);
/// The displayed texts of a column, from the top.
QStringList column_texts(const QTableView* view, int column);
/// Each row as the displayed texts of its visible columns, joined by "|".
QStringList row_texts(const QTableView* view);

/// Handles events until `done` holds. The test fails if that takes a minute.
void wait_until(const std::function<bool()>& done);

/// The visible top-level window of this class, or null.
template <class Window>
Window* find_window()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<Window*>(widget); window && widget->isVisible())
            return window;
    return nullptr;
}

/// Saves a picture of the widget as NAME.png in the folder that the environment variable TESKAR_SCREENSHOTS names.
/// Without the variable, the widget is only painted.
void screenshot(QWidget* widget, const QString& name);

} // namespace teskar::test
