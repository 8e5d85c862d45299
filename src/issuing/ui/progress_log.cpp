#include "issuing/ui/progress_log.h"

#include <QTextBrowser>

#include <utility>

namespace teskar {

ProgressLog::ProgressLog(QTextBrowser& browser) : browser_(browser)
{
    timer_.setSingleShot(true);
    timer_.setInterval(std::chrono::milliseconds(50));
    timer_.callOnTimeout([this] { flush(); });
}

void ProgressLog::add_line(const QString& text)
{
    waiting_ += text + '\n';
    if (!timer_.isActive())
        timer_.start();
}

void ProgressLog::flush()
{
    if (!waiting_.isEmpty())
        log_browser_insert(std::exchange(waiting_, {}));
}

void ProgressLog::log_browser_insert(const QString& text)
{
    browser_.moveCursor(QTextCursor::End);
    browser_.insertPlainText(text);
    browser_.ensureCursorVisible();
}

} // namespace teskar
