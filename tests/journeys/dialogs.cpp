/*
 * Answers modal dialogs in the user's place while a test runs. An event filter on the whole
 * application notices a modal dialog being shown and gives it a timer, which waits until the
 * dialog's own event loop is running and then hands it to `deal_with`. That records the dialog and
 * either clicks away a one-button box or feeds it answers from the front of a queue, so tests must
 * queue them in the order in which the dialogs will appear.
 */
#include "journeys/dialogs.h"

#include "support/testing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <utility>

namespace teskar::test {
namespace {

ShownDialog describe(const QDialog& dialog)
{
    if (const auto* box = qobject_cast<const QMessageBox*>(&dialog))
        return {dialog.windowTitle(), box->text()};
    if (const auto* input = qobject_cast<const QInputDialog*>(&dialog))
        return {dialog.windowTitle(), input->labelText(), input->textValue()};
    if (const auto* chooser = qobject_cast<const QFileDialog*>(&dialog))
        return {dialog.windowTitle(), chooser->nameFilters().join(";;"), chooser->directory().absolutePath()};
    return {dialog.windowTitle()};
}

} // namespace

Dialogs::Dialogs()
{
    qApp->installEventFilter(this);
}

Dialogs::~Dialogs()
{
    EXPECT_EQ(answers_.size(), 0U) << "answers that no dialog asked for";
}

void Dialogs::answer_button(QMessageBox::StandardButton button)
{
    answer_with([button](QDialog& dialog) {
        const auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_TRUE(box && box->button(button)) << "no such button in " << dialog.windowTitle();
        box->button(button)->click();
    });
}

void Dialogs::answer_button(const QString& caption)
{
    answer_with([caption](QDialog& dialog) {
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            if (button->text() == caption)
                return button->click();
        // Reached only if no caption matched. The dialog is still open then, so `deal_with` goes
        // on to the next answer.
        ADD_FAILURE() << "no button " << caption << " in " << dialog.windowTitle();
    });
}

void Dialogs::answer_text(const QString& text)
{
    answer_with([text](QDialog& dialog) {
        auto* input = qobject_cast<QInputDialog*>(&dialog);
        ASSERT_TRUE(input) << dialog.windowTitle() << " is no input dialog";
        input->setTextValue(text);
        dialog.accept();
    });
}

void Dialogs::answer_file(const QString& path)
{
    answer_with([path](QDialog& dialog) {
        // The object name of the name field in Qt's own file dialog; a native one has no such
        // child.
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name) << dialog.windowTitle() << " is no file dialog";
        name->setText(path);
        dialog.accept();
    });
}

void Dialogs::answer_cancel()
{
    answer_with([](QDialog& dialog) { QTest::keyPress(&dialog, Qt::Key_Escape); });
}

void Dialogs::answer_with(std::function<void(QDialog&)> answer)
{
    answers_.push_back(std::move(answer));
}

QStringList Dialogs::take_messages()
{
    return std::exchange(messages_, {});
}

bool Dialogs::eventFilter(QObject* watched, QEvent* event)
{
    auto* dialog = event->type() == QEvent::Show ? qobject_cast<QDialog*>(watched) : nullptr;
    if (!dialog || event->spontaneous() || !dialog->isModal())
        return false;

    // Only `exec` has entered an event loop of the dialog's own by the time that the timer fires.
    auto* timer = new QTimer(dialog);
    // `exec` shows the dialog first and enters its loop afterwards: shown at level 1, it is
    // waiting once the level is 2. At an unchanged level the timer just stops.
    connect(timer, &QTimer::timeout, this, [this, dialog, timer, level = thread()->loopLevel()] {
        const bool waiting = dialog->isVisible() && thread()->loopLevel() > level;
        // Another modal dialog is on top, so the timer keeps running and tries again.
        if (waiting && QApplication::activeModalWidget() != dialog)
            return;
        // Stopped before answering, because an answer may run events, and a second time-out would
        // deal with the dialog twice.
        timer->stop();
        if (waiting)
            deal_with(*dialog);
    });
    timer->start(0);
    return false;
}

void Dialogs::deal_with(QDialog& dialog)
{
    // A copy, since an answer can bring up another dialog, whose entry may move the elements of
    // `shown_`.
    const ShownDialog seen = shown_.emplace_back(describe(dialog));
    if (const auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        // A message may quote a spreadsheet, whose text Qt would otherwise take for HTML.
        EXPECT_EQ(box->textFormat(), Qt::PlainText) << seen.text.toStdString();
        messages_ << seen.text;
        if (box->buttons().size() == 1)
            return box->buttons().first()->click();
    }
    // The pointer turns null if an answer deletes the dialog.
    for (const QPointer<QDialog> open = &dialog; open && open->isVisible();) {
        if (answers_.empty()) {
            ADD_FAILURE() << "no answer for the dialog " << seen.title << ": " << seen.text;
            return dialog.reject();
        }
        // Taken off the queue before the call, so that a dialog opened by this answer finds the
        // next one in front.
        const auto answer = std::move(answers_.front());
        answers_.pop_front();
        answer(dialog);
    }
}

} // namespace teskar::test
