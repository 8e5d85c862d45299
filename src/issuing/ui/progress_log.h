#pragma once

#include <QTimer>

class QTextBrowser;

namespace teskar {

/// Appends lines to a text browser and keeps the newest in view. Lines that come close together are inserted at once:
/// a job can send them faster than the browser lays them out one by one.
class ProgressLog {
public:
    explicit ProgressLog(QTextBrowser& browser);

    void add_line(const QString& text);
    /// Shows the lines that are still held back.
    void flush();

private:
    void log_browser_insert(const QString& text);

    QTextBrowser& browser_;
    QString waiting_;
    QTimer timer_;
};

} // namespace teskar
