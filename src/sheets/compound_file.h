#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>
#include <vector>

namespace teskar {

/// The container of an .xls file: a small file system, one of whose streams holds the workbook's records.
/// We read it ourselves, since libgsf overflows the stack on a deep directory and leaks on a damaged one.
/// Every failure throws Error.
class CompoundFile {
public:
    struct Entry {
        QString name;
        bool is_folder = false;
        QByteArray class_id;
        quint32 first_sector = 0;
        quint32 size = 0;
        std::vector<const Entry*> children;
    };

    static bool has_signature(const QByteArray& bytes);

    explicit CompoundFile(QByteArray bytes);
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    const Entry& root() const { return entries_.front(); }

    /// These two may point into the bytes that the file was made of, which must outlive them.
    QByteArray read(const Entry& stream) const;
    QByteArray workbook_stream() const;

private:
    /// Equal pieces of storage, and for each the number of the next one in its chain.
    struct Sectors {
        std::string_view bytes;
        size_t size = 0;
        std::vector<quint32> next;

        std::string_view at(quint32 sector) const;
        std::vector<quint32> chain(quint32 first) const;
        QByteArray joined(const std::vector<quint32>& chain) const;
    };

    void read_sector_table();
    void read_directory();

    QByteArray bytes_;
    Sectors sectors_;
    std::vector<Entry> entries_;
};

} // namespace teskar
