#pragma once

#include "base/clock.h"
#include "base/installation.h"
#include "base/program_folder.h"
#include "jobs/job_slot.h"
#include "storage/settings.h"
#include "widgets/slot_guard.h"

class QWidget;

namespace teskar {

/// The pages of the main window, in their order.
enum class Page { main, customers, goods_codes, catalogue, invoices, invoice_settings, preview, help, about };

/// The main window, as far as a tab's controller may know it. Its message box shows what the tabs' slots throw.
class Host : public SlotGuard {
public:
    virtual ~Host() = default;

    virtual const ProgramFolder& folder() const = 0;
    virtual const Installation& installation() const = 0;
    virtual const Clock& clock() const = 0;
    virtual JobSlot& jobs() = 0;
    /// Where the test mail runs, beside any job of `jobs`.
    virtual JobSlot& test_mail_slot() = 0;
    /// The parent for dialogs.
    virtual QWidget* widget() = 0;

    /// As of the last `get_config_from_interface`.
    virtual const Settings& settings() const = 0;
    /// Takes the settings from the widgets and stores them. It reports a failure itself and never throws.
    virtual void get_config_from_interface() = 0;

    /// Whether the usage agreement is accepted; if not, the user has been told.
    virtual bool agree_detect() = 0;
    virtual void show_page(Page page) = 0;
};

} // namespace teskar
