#pragma once

#include "widgets/host.h"

#include <QObject>

#include <memory>
#include <vector>

class Ui_MainWindow;

namespace teskar {

class PiliangFalmoQt;

/// The command "特殊批量开具", and the owner of the batch windows that it opens. They have no parent, so they and the
/// program stay when the main window closes. Destroying this stops a batch and waits until its request is safe.
class BatchCommand final : public QObject {
    Q_OBJECT

public:
    BatchCommand(Ui_MainWindow& ui, Host& host);
    ~BatchCommand() override;

    /// Whether the batch of some window, open or just closed, or a batch of another copy of the program, is using the
    /// queue and the import folder. Throws a Refusal that says why if the batch's lock file fails.
    bool at_work() const;
    /// Whether a batch window is open.
    bool window_open() const;

signals:
    /// The last open batch window has closed.
    void windows_closed();

private:
    void piliang_gui();

    Host& host_;
    std::vector<std::unique_ptr<PiliangFalmoQt>> windows_;
};

} // namespace teskar
