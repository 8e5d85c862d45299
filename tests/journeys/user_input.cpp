/*
 * Acts on widgets as a user would, with QTest keys and mouse events or a button's own click, and
 * reads back what a table displays. The helpers build on each other: edit_cell goes through
 * double_click_cell, which goes through click_cell, and set_checked goes through click. Before
 * acting they check that the widget can be reached. A fatal assertion ends only the helper that
 * holds it, so the calling test runs on after the failure has been recorded.
 */
#include "journeys/user_input.h"

#include "support/testing.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace teskar::test {
namespace {

testing::AssertionResult within_reach(const QWidget* widget)
{
    if (!widget)
        return testing::AssertionFailure() << "there is no such widget";
    if (!widget->isVisible() || !widget->isEnabled())
        return testing::AssertionFailure() << widget->objectName().toStdString() << " is hidden or disabled";
    return testing::AssertionSuccess();
}

// The cell is cut down to the part inside the viewport, so the center is a point that a click can
// hit even if the column is wider than the view. A failure is recorded with EXPECT because ASSERT
// needs a function that returns void.
QPoint bring_into_view(QTableView* view, int row, int column)
{
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    const QRect cell = view->visualRect(index).intersected(view->viewport()->rect());
    EXPECT_FALSE(cell.isEmpty()) << "no cell to be seen at row " << row << ", column " << column;
    return cell.center();
}

} // namespace

void click(QAbstractButton* button)
{
    ASSERT_TRUE(within_reach(button));
    button->click();
}

void set_checked(QAbstractButton* box, bool checked)
{
    // A click toggles, so it is sent only if the state differs. A box that already has the wanted
    // state is left alone, even if it is hidden or disabled.
    if (box->isChecked() != checked)
        click(box);
}

void type(QWidget* field, const QString& text)
{
    ASSERT_TRUE(within_reach(field));
    // Ctrl+A selects the old text, so that the first character typed replaces it. An empty text
    // types nothing, hence the Delete that follows for it.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    // QTest::keyClicks knows nothing but ASCII.
    for (const uint character : text.toUcs4())
        QTest::sendKeyEvent(QTest::Click, field, character == '\n' ? Qt::Key_Return : Qt::Key_unknown,
                            QString::fromUcs4(&character, 1), Qt::NoModifier);
}

void press(QWidget* widget, Qt::Key key)
{
    ASSERT_TRUE(within_reach(widget));
    QTest::keyClick(widget, key);
}

void choose(QComboBox* box, const QString& item)
{
    ASSERT_TRUE(within_reach(box));
    const int index = box->findText(item);
    ASSERT_GE(index, 0) << box->objectName() << " has no item " << item;
    // Setting the index in code does not emit activated(), which Qt keeps for a choice by the
    // user, so slots on that signal need the emit below.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void click_cell(QTableView* view, int row, int column, Qt::KeyboardModifiers modifiers)
{
    ASSERT_TRUE(within_reach(view));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, bring_into_view(view, row, column));
}

void double_click_cell(QTableView* view, int row, int column)
{
    // A view takes a double click only for the cell that the first click has pressed.
    click_cell(view, row, column);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, bring_into_view(view, row, column));
}

void edit_cell(QTableView* view, int row, int column, const QString& text)
{
    double_click_cell(view, row, column);
    QWidget* editor = view->indexWidget(view->model()->index(row, column));
    ASSERT_TRUE(editor) << "the double click opened no editor";
    type(editor, text);
    QTest::keyPress(editor, Qt::Key_Return);
    // The delegate commits through a queued call.
    QApplication::processEvents();
}

QStringList column_texts(const QTableView* view, int column)
{
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts << view->model()->index(row, column).data().toString();
    return texts;
}

QStringList row_texts(const QTableView* view)
{
    QStringList rows;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < view->model()->columnCount(); ++column)
            if (!view->isColumnHidden(column))
                cells << view->model()->index(row, column).data().toString();
        rows << cells.join('|');
    }
    return rows;
}

void wait_until(const std::function<bool()>& done)
{
    // The limit is in milliseconds: 60,000 are the minute after which the test fails.
    ASSERT_TRUE(QTest::qWaitFor(done, 60'000)) << "waited in vain";
}

void screenshot(QWidget* widget, const QString& name)
{
    // Pending layout and paint events are handled first, so that the picture shows the present
    // state.
    QApplication::processEvents();
    const QPixmap picture = widget->grab();
    if (const QString folder = qEnvironmentVariable("TESKAR_SCREENSHOTS"); !folder.isEmpty()) {
        EXPECT_TRUE(QDir().mkpath(folder) && picture.save(folder + '/' + name + ".png"));
    }
}

} // namespace teskar::test
