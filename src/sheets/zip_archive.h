#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zip;

// The container of an .xlsx file.

namespace teskar {

/// A zip archive in memory. Entry names ignore letter case. Damage, and a zip bomb, throw Error.
class ZipArchive {
public:
    explicit ZipArchive(QByteArray bytes);

    QStringList names() const;
    bool contains(const QString& name) const { return locate(name) >= 0; }

    /// Unpacks an entry piece by piece.
    void stream(const QString& name, const std::function<void(std::string_view)>& take) const;
    std::string read(const QString& name) const;

private:
    qint64 locate(const QString& name) const;

    QByteArray bytes_;
    std::unique_ptr<zip, void (*)(zip*)> archive_;
};

struct ZipEntry {
    QString name;
    std::string content;
};

QByteArray zip_bytes(const std::vector<ZipEntry>& entries);

} // namespace teskar
