/*
 * Sets the clipboard in the application object's thread; without a QGuiApplication the text is
 * dropped silently.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace teskar {

void set_clipboard(const QString& text)
{
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QMetaObject::invokeMethod(application, [text] { QGuiApplication::clipboard()->setText(text); });
}

} // namespace teskar
