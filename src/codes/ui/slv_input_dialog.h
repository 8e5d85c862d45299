#pragma once

#include "ui_slv_input_dialog.h"

#include <QDialog>

namespace teskar {

/// Asks for one rate for all goods that are still without one. It only collects the text.
class SlvInputDialog : public QDialog {
public:
    explicit SlvInputDialog(QWidget* parent = nullptr);

    /// As typed, if the user pressed "确定"; else empty.
    const QString& result_text() const { return result_; }

    void accept() override;

private:
    void skip();

    Ui_SlvInputDialog ui_;
    QString result_;
};

} // namespace teskar
