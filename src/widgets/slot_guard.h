#pragma once

#include "base/error.h"

#include <QAbstractButton>

#include <functional>

namespace teskar {

/// A window that shows what its slots throw in a message box of its own.
class SlotGuard {
public:
    /// Shows a notice and returns when the user has dismissed it.
    virtual void msgbox(const QString& info) = 0;

    /// Runs `body` and shows what it throws in the message box, worded as `describe` says. False if it threw.
    template <class Body>
    bool guarded(const QString& form, Body&& body)
    {
        return teskar::guarded(form, body, [this](const QString& message) { msgbox(message); });
    }

    /// A slot without parameters that calls `action` with the arguments, guarded:
    /// `connect(field, &QLineEdit::returnPressed, this, host_.slot("find error:{}", &Tab::find, this))`.
    template <class Action, class... Arguments>
    auto slot(const QString& form, Action action, Arguments... arguments)
    {
        return [=, this] { guarded(form, [&] { std::invoke(action, arguments...); }); };
    }

    /// Has each click of `button` call `command` on `receiver` with the arguments, guarded, for as long as `receiver`
    /// lives: `host_.on_click(ui.pushButton_8, "add error:{}", &Tab::add, this)`.
    template <class Command, class Receiver, class... Arguments>
    void on_click(QAbstractButton* button, const QString& form, Command command, Receiver* receiver,
                  Arguments... arguments)
    {
        QObject::connect(button, &QAbstractButton::clicked, receiver, slot(form, command, receiver, arguments...));
    }

protected:
    ~SlotGuard() = default;
};

} // namespace teskar
