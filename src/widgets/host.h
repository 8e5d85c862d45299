#pragma once

#include "base/clock.h"
#include "base/error.h"
#include "base/installation.h"
#include "base/program_folder.h"
#include "jobs/job_slot.h"
#include "storage/settings.h"

class QWidget;

namespace teskar {

/// The pages of the main window, in their order.
enum class Page { main, customers, goods_codes, catalogue, invoices, invoice_settings, preview, help, about };

/// The main window, as far as a tab's controller may know it.
class Host {
public:
    virtual ~Host() = default;

    virtual const ProgramFolder& folder() const = 0;
    virtual const Installation& installation() const = 0;
    virtual const Clock& clock() const = 0;
    virtual JobSlot& jobs() = 0;
    /// The parent for dialogs.
    virtual QWidget* widget() = 0;

    /// As of the last `get_config_from_interface`.
    virtual const Settings& settings() const = 0;
    /// Takes the settings from the widgets and stores them. It reports a failure itself and never throws.
    virtual void get_config_from_interface() = 0;

    /// Shows a notice and returns when the user has dismissed it.
    virtual void msgbox(const QString& info) = 0;
    /// Whether the usage agreement is accepted; if not, the user has been told.
    virtual bool agree_detect() = 0;
    virtual void show_page(Page page) = 0;

    /// Runs `body` and shows what it throws in the message box, worded as `describe` says. False if it threw.
    template <class Body>
    bool guarded(const QString& form, Body&& body)
    {
        return teskar::guarded(form, body, [this](const QString& message) { msgbox(message); });
    }

    /// A slot without parameters that calls `action` with the arguments, guarded:
    /// `connect(button, &QPushButton::clicked, this, host_.slot("add error:{}", &Tab::add, this))`.
    template <class Action, class... Arguments>
    auto slot(const QString& form, Action action, Arguments... arguments)
    {
        return [=, this] { guarded(form, [&] { std::invoke(action, arguments...); }); };
    }
};

} // namespace teskar
