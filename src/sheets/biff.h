#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <string_view>

// BIFF, the workbook stream of an .xls file: records of a 16-bit type, a 16-bit length and little-endian fields.
// The records that concern the whole workbook come first, then those of each sheet, each run between `bof` and `eof`.

namespace teskar::biff {

enum class Type : quint16 {
    formula = 0x0006,
    eof = 0x000A,
    file_pass = 0x002F,
    font = 0x0031,
    continuation = 0x003C,
    window1 = 0x003D,
    code_page = 0x0042,
    default_column_width = 0x0055,
    column_info = 0x007D,
    bound_sheet = 0x0085,
    mul_rk = 0x00BD,
    mul_blank = 0x00BE,
    rich_label = 0x00D6,
    db_cell = 0x00D7,
    xf = 0x00E0,
    sst = 0x00FC,
    label_sst = 0x00FD,
    ext_sst = 0x00FF,
    dimensions = 0x0200,
    blank = 0x0201,
    number = 0x0203,
    label = 0x0204,
    bool_error = 0x0205,
    string = 0x0207,
    row = 0x0208,
    index = 0x020B,
    array = 0x0221,
    table = 0x0236,
    window2 = 0x023E,
    rk = 0x027E,
    style = 0x0293,
    shared_formula = 0x04BC,
    bof = 0x0809,
};

constexpr quint16 version5 = 0x0500; // Excel 5 and 95
constexpr quint16 version8 = 0x0600; // Excel 97 to 2003
constexpr int header_size = 4;
constexpr int max_body_size = 8224;

/// Whether the record is a cell's row, column and format, followed by its value.
constexpr bool holds_one_value(Type type)
{
    return type == Type::label_sst || type == Type::number || type == Type::rk || type == Type::formula ||
           type == Type::bool_error || type == Type::label || type == Type::rich_label;
}

/// Walks through records and their fields. Throws Error on reading past the end of either.
class Reader {
public:
    /// Stands before the record at `offset`. The stream must outlive the reader.
    explicit Reader(const QByteArray& stream, size_t offset = 0);

    /// Moves to the next record.
    Type next();
    bool next_is(Type type) const;

    size_t offset() const { return offset_; }
    std::string_view body() const { return body_; }
    size_t remaining() const { return rest_.size(); }

    std::string_view bytes(size_t count)
    {
        if (count > rest_.size())
            throw_cut_short();
        const std::string_view taken(rest_.data(), count);
        rest_.remove_prefix(count);
        return taken;
    }
    quint8 u8() { return bytes(1)[0]; }
    quint16 u16() { return qFromLittleEndian<quint16>(bytes(2).data()); }
    quint32 u32() { return qFromLittleEndian<quint32>(bytes(4).data()); }
    double f64() { return qFromLittleEndian<double>(bytes(8).data()); }

    /// Steps into a continuation record if this record is used up. Returns whether anything is left to read.
    bool has_more();

    /// A BIFF8 text whose length has been read. It may run on through continuation records.
    QString unicode_text(int length);

private:
    [[noreturn]] static void throw_cut_short();
    void skip_continued(size_t count);

    std::string_view stream_;
    std::string_view body_;
    std::string_view rest_;
    size_t offset_ = 0;
    size_t next_offset_;
};

/// Appends records to a stream, field by field.
class Writer {
public:
    /// Starts a record; the fields that follow belong to it.
    Writer& record(Type type);

    Writer& bytes(std::string_view bytes);
    Writer& u8(quint8 value) { return field(value); }
    Writer& u16(quint16 value) { return field(value); }
    Writer& u32(quint32 value) { return field(value); }
    Writer& f64(double value) { return field(value); }

    /// A BIFF8 text after its length. It runs on through continuation records as needed.
    Writer& unicode_text(QStringView text);

    /// How many bytes the current record can still take.
    int room() const { return max_body_size - (size() - body_start_); }

    int size() const { return static_cast<int>(stream_.size()); }
    void overwrite_u32(int offset, quint32 value) { qToLittleEndian(value, stream_.data() + offset); }
    QByteArray stream() const { return QByteArray::fromStdString(stream_); }

private:
    template <typename T>
    Writer& field(T value)
    {
        char encoded[sizeof value];
        qToLittleEndian(value, encoded);
        return bytes({encoded, sizeof value});
    }

    std::string stream_;
    int body_start_ = 0;
};

} // namespace teskar::biff
