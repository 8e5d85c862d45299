#pragma once

#include <QDialog>

namespace teskar {

/// Shows the usage agreement and reports the user's choice. It cannot be closed before the user has agreed.
class Agreement_TestDialog final : public QDialog {
    Q_OBJECT

public:
    Agreement_TestDialog();

signals:
    /// The user has pressed one of the two buttons.
    void mysignal(bool is_agree);

private:
    void answer(bool is_agree);
    void closeEvent(QCloseEvent* event) override;

    bool agreed_ = false;
};

} // namespace teskar
