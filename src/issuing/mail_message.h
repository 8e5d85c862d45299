#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace teskar {

struct MailMessage {
    struct Attachment {
        QString name;
        QByteArray bytes;
    };

    QString from; ///< plain ASCII addresses
    QString to;
    QString subject;
    QString body;
    std::vector<Attachment> attachments;
};

/// The message as multipart MIME, in ASCII with CR LF line ends.
QByteArray mime_bytes(const MailMessage& message);

} // namespace teskar
