/*
 * Records where an Error was made and turns a caught exception into the message to show.
 */
#include "base/error.h"

#include "base/text.h"

namespace teskar {

Error::Error(const QString& text, std::source_location where) : std::runtime_error(text.toStdString()), where_(where) {}

QString Error::trace() const
{
    // Keeps what follows the last "/src/": "C:\a\src\base\files.cpp" gives "base/files.cpp".
    const QString file = QString::fromUtf8(where_.file_name()).replace('\\', '/').section("/src/", -1);
    return fill("{}:{}\n{}", file, where_.line(), text());
}

QString describe(const std::exception& error, const QString& form)
{
    QString text = QString::fromUtf8(error.what());
    if (dynamic_cast<const Refusal*>(&error))
        return text;
    const auto* ours = dynamic_cast<const Error*>(&error);
    // An exception that is not an Error has no recorded place, so its text stands in for the
    // trace.
    return fill(QString(form).replace("{trace}", "{1}"), text, ours ? ours->trace() : text);
}

} // namespace teskar
