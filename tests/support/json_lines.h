#pragma once

#include "base/files.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace teskar::test {

/// What a stand-in has recorded, one JSON object to a line. A missing file holds none.
inline std::vector<QJsonObject> read_json_lines(const QString& path)
{
    std::vector<QJsonObject> objects;
    if (QFile::exists(path)) {
        for (const QByteArray& line : read_bytes(path).trimmed().split('\n'))
            objects.push_back(QJsonDocument::fromJson(line).object());
    }
    return objects;
}

} // namespace teskar::test
