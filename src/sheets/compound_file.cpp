/*
 * Opens a compound file, the container of an .xls workbook, and takes the workbook's stream out of
 * it. The sector table must be read first, since it tells which sector follows which, and the
 * directory is itself a chain of sectors. Streams are then found by their directory entry and
 * joined from their chain. Sectors does this both for the file's own sectors and for the small
 * ones packed into the root's stream. Numbers from the file are checked before use, and damage
 * ends in an exception.
 */
#include "sheets/compound_file.h"

#include "sheets/sheet_source.h"

#include <QtEndian>

#include <algorithm>

namespace teskar {
namespace {

// Where the fields of the file's header stand.
namespace header {
constexpr size_t sector_shift = 30;
constexpr size_t table_sector_count = 44;
constexpr size_t first_directory_sector = 48;
constexpr size_t first_small_table_sector = 60;
constexpr size_t next_table_list = 68;
constexpr size_t table_list = 76;
constexpr size_t size = 512;
} // namespace header

// Those of a directory entry, after its name.
namespace field {
constexpr size_t name_size = 64;
constexpr size_t kind = 66;
constexpr size_t left_sibling = 68;
constexpr size_t right_sibling = 72;
constexpr size_t first_child = 76;
constexpr size_t class_id = 80;
constexpr size_t first_sector = 116;
constexpr size_t stream_size = 120;
} // namespace field

constexpr size_t entry_size = 128;
constexpr quint32 last_sector_number = 0xFFFFFFFA; // higher ones are marks, such as the end of a chain

// Shorter streams are packed into the root's own stream, in small sectors.
constexpr quint32 min_large_stream_size = 4096;
constexpr size_t small_sector_size = 64;

template <typename Number = quint32>
Number number_at(std::string_view bytes, size_t offset)
{
    if (offset + sizeof(Number) > bytes.size())
        throw damaged_workbook("文件意外结束");
    return qFromLittleEndian<Number>(bytes.data() + offset);
}

std::string_view view_of(const QByteArray& bytes)
{
    return {bytes.data(), static_cast<size_t>(bytes.size())};
}

void append_numbers(std::vector<quint32>& numbers, std::string_view bytes)
{
    for (size_t offset = 0; offset + 4 <= bytes.size(); offset += 4)
        numbers.push_back(number_at(bytes, offset));
}

// The record must have its full 128 bytes, since the kind and the class id are read without a
// check.
CompoundFile::Entry entry_of(std::string_view record)
{
    constexpr char stream_kind = 2;
    CompoundFile::Entry entry{.is_folder = record[field::kind] != stream_kind,
                              .class_id = QByteArray(record.data() + field::class_id, 16),
                              .first_sector = number_at(record, field::first_sector),
                              .size = number_at(record, field::stream_size)};
    // The name is UTF-16 and ends at a zero or after 32 units.
    for (size_t offset = 0; offset < field::name_size && number_at<quint16>(record, offset) != 0; offset += 2)
        entry.name += QChar(number_at<quint16>(record, offset));
    return entry;
}

} // namespace

std::string_view CompoundFile::Sectors::at(quint32 sector) const
{
    // The product needs 64 bits: with sectors of 512 bytes, sector 8,388,608 would begin at 4 GiB,
    // which wraps to 0 in 32 bits.
    if (quint64{sector} * size >= bytes.size())
        throw damaged_workbook("文件意外结束");
    // Some writers don't fill up the last sector.
    return bytes.substr(sector * size, size);
}

std::vector<quint32> CompoundFile::Sectors::chain(quint32 first) const
{
    // Rounded up to count a partly filled last sector: 1,300 bytes in sectors of 512 make 3.
    const size_t sector_count = (bytes.size() + size - 1) / size;
    std::vector<quint32> chain;
    // A mark ends the chain, so a stream whose first sector is a mark has an empty one.
    for (quint32 sector = first; sector <= last_sector_number; sector = next[sector]) {
        if (sector >= next.size())
            throw damaged_workbook("扇区链中断");
        // A chain with more links than the file has sectors must visit one twice.
        if (chain.size() >= sector_count)
            throw damaged_workbook("扇区链形成循环或超出文件");
        chain.push_back(sector);
    }
    return chain;
}

QByteArray CompoundFile::Sectors::joined(const std::vector<quint32>& chain) const
{
    // A stream usually lies in one piece, and then needs no copy.
    const auto gap = [](quint32 sector, quint32 following) { return following != sector + 1; };
    // Sectors 5, 6, 7 lie in one piece; 5, 6, 8 have a gap and are copied.
    if (!chain.empty() && std::ranges::adjacent_find(chain, gap) == chain.end()) {
        const std::string_view first = at(chain.front()), last = at(chain.back());
        // The result points into `bytes` and is valid only as long as they are. Measuring up to
        // the end of the last sector allows for a short one.
        return QByteArray::fromRawData(first.data(), static_cast<int>(last.data() + last.size() - first.data()));
    }
    QByteArray copy;
    for (const quint32 sector : chain)
        copy.append(at(sector).data(), static_cast<int>(at(sector).size()));
    return copy;
}

bool CompoundFile::has_signature(const QByteArray& bytes)
{
    return bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

CompoundFile::CompoundFile(QByteArray bytes) : bytes_(std::move(bytes))
{
    const int shift = number_at<quint16>(view_of(bytes_), header::sector_shift);
    // Sectors have 512 or 4096 bytes, and something must follow the header.
    if ((shift != 9 && shift != 12) || bytes_.size() <= 1 << shift)
        throw damaged_workbook("文件头有误");
    sectors_.size = size_t{1} << shift;
    // The header takes up the space of one whole sector, so sector 0 begins at 512 or at 4096.
    sectors_.bytes = view_of(bytes_).substr(sectors_.size);
    read_sector_table();
    read_directory();
}

void CompoundFile::read_sector_table()
{
    const std::string_view head = view_of(bytes_).substr(0, header::size);
    const size_t count = number_at(head, header::table_sector_count);
    // The table cannot have more sectors than the file; this bounds the loops below when the count
    // is damaged.
    if (count > bytes_.size() / sectors_.size)
        throw damaged_workbook("文件头有误");

    // The list of the table's sectors begins in the header. Each further piece ends with the place of the next.
    std::vector<quint32> list;
    // The header has room for 109 numbers, (512 - 76) / 4, whatever the sector size.
    append_numbers(list, head.substr(header::table_list));
    // Each piece adds at least 127 numbers, so the loop ends even if the pieces refer to each
    // other in a circle.
    for (quint32 sector = number_at(head, header::next_table_list); list.size() < count;) {
        const std::string_view piece = sectors_.at(sector);
        sector = number_at(piece, sectors_.size - 4);
        append_numbers(list, piece.substr(0, sectors_.size - 4));
    }
    // The table's sectors are appended in list order, because a number's position in `next` is the
    // sector that it belongs to.
    for (size_t index = 0; index < count && list[index] <= last_sector_number; ++index)
        append_numbers(sectors_.next, sectors_.at(list[index]));
}

void CompoundFile::read_directory()
{
    const QByteArray directory =
        sectors_.joined(sectors_.chain(number_at(view_of(bytes_), header::first_directory_sector)));
    const auto record = [&](size_t index) { return view_of(directory).substr(index * entry_size, entry_size); };
    // All entries are stored before any link is followed, since the folders' children are pointers
    // to them.
    for (size_t index = 0; index < directory.size() / entry_size; ++index)
        entries_.push_back(entry_of(record(index)));
    if (entries_.empty())
        throw damaged_workbook("文件没有目录");

    // The children of a folder form a binary tree. A link to an entry that already has its place is ignored.
    std::vector<bool> placed(entries_.size());
    // Entry 0 is the root. Marking it as placed keeps a damaged link from making it a child.
    placed[0] = true;
    // Each pair is a folder and the index of an entry to put into it. The explicit stack spares
    // the call stack when a tree is deep.
    std::vector<std::pair<size_t, size_t>> links{{0, number_at(record(0), field::first_child)}};
    while (!links.empty()) {
        const auto [folder, index] = links.back();
        links.pop_back();
        // The mark for "no link" is also beyond the last entry and ends up here.
        if (index >= entries_.size() || placed[index])
            continue;
        placed[index] = true;
        entries_[folder].children.push_back(&entries_[index]);
        // Siblings belong to the same folder, while the first child opens a level below this
        // entry.
        links.emplace_back(folder, number_at(record(index), field::left_sibling));
        links.emplace_back(folder, number_at(record(index), field::right_sibling));
        links.emplace_back(index, number_at(record(index), field::first_child));
    }
}

// A large stream that lies in one piece may come back as a view of the file's bytes, so this
// object must outlive the result.
QByteArray CompoundFile::read(const Entry& stream) const
{
    if (stream.size == 0)
        return {};
    const bool small = stream.size < min_large_stream_size;
    // For a small stream this is the root's stream, which holds the small sectors; otherwise it is
    // the stream itself.
    QByteArray bytes = sectors_.joined(sectors_.chain((small ? root() : stream).first_sector));
    if (small) {
        Sectors packed{view_of(bytes), small_sector_size};
        const quint32 table = number_at(view_of(bytes_), header::first_small_table_sector);
        // The small sectors have a table of their own, stored in ordinary sectors.
        append_numbers(packed.next, view_of(sectors_.joined(sectors_.chain(table))));
        const QByteArray part = packed.joined(packed.chain(stream.first_sector));
        bytes = QByteArray(part.data(), part.size()); // a copy, since `part` may point into `bytes`
    }
    // Checked before the chop below, whose count would otherwise be negative.
    if (stream.size > view_of(bytes).size())
        throw damaged_workbook("扇区链中断");
    bytes.chop(bytes.size() - static_cast<int>(stream.size)); // the rest of the last sector
    return bytes;
}

QByteArray CompoundFile::workbook_stream() const
{
    const auto find = [this](const QString& name) -> const Entry* {
        // Only the root's direct children are searched, so a workbook embedded in a subfolder is
        // not taken for the file's own.
        for (const Entry* entry : root().children) {
            if (entry->name.compare(name, Qt::CaseInsensitive) == 0)
                return entry;
        }
        return nullptr;
    };
    // The order decides when a file holds both: Workbook is the stream of Excel 97 and later, Book
    // that of Excel 5 and 95.
    for (const char* name : {"Workbook", "Book"}) {
        if (const Entry* entry = find(name))
            return read(*entry);
    }
    // An .xlsx file with a password is wrapped in a compound file.
    if (find("EncryptedPackage"))
        throw encrypted_workbook();
    throw Error("文件中没有excel工作簿：它已损坏，或是其他Office文档。");
}

} // namespace teskar
