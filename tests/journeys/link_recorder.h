#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace teskar::test {

/// Takes the place of the system's handler for https links.
class LinkRecorder final : public QObject {
    Q_OBJECT

public:
    LinkRecorder() { QDesktopServices::setUrlHandler("https", this, "record"); }
    ~LinkRecorder() override { QDesktopServices::unsetUrlHandler("https"); }

    QStringList links;

public slots:
    void record(const QUrl& link) { links << link.toString(); }
};

} // namespace teskar::test
