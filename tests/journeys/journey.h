#pragma once

#include "journeys/dialogs.h"
#include "journeys/user_input.h"
#include "support/fake_clock.h"
#include "support/scratch_folder.h"
#include "support/testing.h"
#include "window/falmo_qt.h"

namespace teskar::test {

/// The real main window, offscreen, in a temporary program folder that holds what the built one does.
/// Prepare `folder`, `installation` and `clock`, call `start`, and act through journeys/user_input.h:
///
///     start();
///     open(Page::preview);
///     click(ui().pushButton_43);
///     EXPECT_THAT(messages(), ElementsAre("当前为第一张。"));
class Journey : public testing::Test {
protected:
    Journey();
    ~Journey() override;

    /// Builds and shows the window. Throws StartAbandoned.
    void start();
    /// Closes the window as the user would, and ends the run.
    void quit();
    void restart();

    FalmoQt& window() { return *window_; }
    Ui_MainWindow& ui() { return window_->ui(); }
    void open(Page page) { window_->show_page(page); }
    Page current_page() { return static_cast<Page>(ui().tabWidget->currentIndex()); }
    /// Until the window has handled the final message of its job, and of any job that this has started.
    void wait_for_job();
    /// The texts of the message boxes since the last call.
    QStringList messages() { return dialogs.take_messages(); }

    /// `folder.rows("SELECT …")` reads the database, and `folder.open().run(…)` writes to it.
    ScratchFolder folder;
    /// Read at each start.
    Installation installation;
    FakeClock clock;
    Dialogs dialogs;

private:
    void end_run();

    std::unique_ptr<FalmoQt> window_;
};

} // namespace teskar::test
