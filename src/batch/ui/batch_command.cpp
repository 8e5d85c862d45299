/*
 * Opens a batch window per agreed click and owns it until a later click finds it hidden and idle.
 * Each window is given `at_work`, so a batch in one blocks a start in the rest.
 */
#include "batch/ui/batch_command.h"

#include "base/job_lock.h"
#include "batch/ui/piliang_falmo_qt.h"
#include "ui_main_window.h"

#include <algorithm>

namespace teskar {

BatchCommand::BatchCommand(Ui_MainWindow& ui, Host& host) : host_(host)
{
    host_.on_click(ui.batch_pushButton, "piliang_gui error:{}", &BatchCommand::piliang_gui, this);
}

// Defined here, where PiliangFalmoQt is a complete type, as the unique_ptrs need to delete it.
BatchCommand::~BatchCommand() = default;

bool BatchCommand::at_work() const
{
    return std::ranges::any_of(windows_, &PiliangFalmoQt::at_work) ||
           JobLock::held(host_.folder(), JobLock::Work::batch);
}

bool BatchCommand::window_open() const
{
    return std::ranges::any_of(windows_, &QWidget::isVisible);
}

void BatchCommand::piliang_gui()
{
    if (!host_.agree_detect())
        return;
    // A hidden window whose batch is still at work stays, since destroying it would block here
    // until that batch ends.
    std::erase_if(windows_, [](const auto& window) { return !window->isVisible() && !window->at_work(); });
    auto& window = windows_.emplace_back(
        std::make_unique<PiliangFalmoQt>(host_.folder(), host_.clock(), [this] { return at_work(); }));
    // A window that is closing is still visible.
    connect(window.get(), &PiliangFalmoQt::closed, this, [this, closing = window.get()] {
        if (std::ranges::none_of(windows_,
                                 [=](const auto& other) { return other.get() != closing && other->isVisible(); }))
            emit windows_closed();
    });
    window->show();
}

} // namespace teskar
