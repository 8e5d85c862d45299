#pragma once

#include "support/scratch_folder.h"
#include "window/falmo_qt.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QTimer>

namespace teskar::test {

/// The main window in a scratch folder, with a user who says Yes to every box. Prepare `folder`, then call `start`.
class BenchWindow : private QObject {
public:
    ~BenchWindow() override
    {
        window_.reset();
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }

    void start(Page page = Page::main)
    {
        folder.put("组件/qt_zh_CN.qm", {});
        QSqlDatabase connection = QSqlDatabase::addDatabase("QSQLITE");
        connection.setDatabaseName(folder.database());
        connection.open();
        window_.emplace(folder, installation, *clock);
        window_->show();
        window_->show_page(page);
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        qApp->installEventFilter(this);
    }

    Ui_MainWindow& ui() { return window_->ui(); }

    /// Clicks the button and waits for any job that it starts. Throws Error unless the boxes had these texts.
    void run(QAbstractButton* command, const QStringList& expected_boxes)
    {
        boxes_.clear();
        command->click();
        while (window_->jobs().busy())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (boxes_ != expected_boxes)
            throw Error(boxes_.join('\n'));
    }

    ScratchFolder folder;
    Installation installation{.cipher_key = "0123456789abcdef"};
    std::unique_ptr<Clock> clock = std::make_unique<SystemClock>();
    /// What the user picks in a file dialog.
    QString chosen_file;
    /// What the user types into an input dialog.
    QString typed_text;

private:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            boxes_ << box->text();
            QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Yes)->click(); });
        } else if (auto* chooser = qobject_cast<QFileDialog*>(watched)) {
            chooser->selectFile(chosen_file);
            QTimer::singleShot(0, chooser, &QDialog::accept);
        } else if (auto* input = qobject_cast<QInputDialog*>(watched)) {
            input->setTextValue(typed_text);
            QTimer::singleShot(0, input, &QDialog::accept);
        }
        return false;
    }

    std::optional<FalmoQt> window_;
    QStringList boxes_;
};

} // namespace teskar::test
