#pragma once

#include <QDialog>

namespace teskar {

/// Shows the usage agreement and reports the user's choice. It cannot be closed before the user has agreed.
class AgreementDialog final : public QDialog {
    Q_OBJECT

public:
    AgreementDialog();

signals:
    void answered(bool is_agree);

private:
    void answer(bool is_agree);
    void closeEvent(QCloseEvent* event) override;

    bool agreed_ = false;
};

} // namespace teskar
