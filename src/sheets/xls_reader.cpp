#include "base/gbk.h"
#include "base/text.h"
#include "sheets/biff.h"
#include "sheets/compound_file.h"
#include "sheets/sheet_source.h"

#include <QTextCodec>

#include <algorithm>
#include <bit>

namespace teskar {
namespace {

using biff::Type;

constexpr int gbk_code_page = 936;

/// Whether the bytes hold one that code page 1252 leaves undefined. Qt's codec makes each a control character without
/// reporting it, yet GBK uses them, and a file from a Western system may hold GBK texts all the same.
bool undefined_in_1252(const QTextCodec& codec, const QByteArray& bytes)
{
    constexpr int windows_1252 = 2252;
    constexpr std::string_view undefined = "\x81\x8D\x8F\x90\x9D";
    return codec.mibEnum() == windows_1252 &&
           std::ranges::any_of(bytes, [&](char byte) { return undefined.find(byte) != undefined.npos; });
}

QString decode(std::string_view text, int code_page)
{
    const QByteArray bytes(text.data(), static_cast<int>(text.size()));
    if (code_page == gbk_code_page) {
        if (const auto decoded = decode_gbk(bytes))
            return *decoded;
    } else {
        // Excel 5 has numbers of its own for the two Western code pages.
        const QByteArray name = code_page == 10000 || code_page == 32768 ? "macintosh"
                                : code_page == 32769 || code_page == 367 ? "windows-1252"
                                : code_page == 65001                     ? "UTF-8"
                                                                         : "cp" + QByteArray::number(code_page);
        if (const QTextCodec* codec = QTextCodec::codecForName(name)) {
            QTextCodec::ConverterState state;
            const QString decoded = codec->toUnicode(bytes.data(), bytes.size(), &state);
            if (state.invalidChars == 0 && state.remainingChars == 0 && !undefined_in_1252(*codec, bytes))
                return decoded;
        }
    }
    throw Error(fill("excel文件中的文字无法按代码页{}解码。", code_page));
}

/// An RK number packs a 30-bit integer or the top of a double, optionally in hundredths, into four bytes.
double rk_number(quint32 rk)
{
    const double number = rk & 2 ? static_cast<qint32>(rk) >> 2 : std::bit_cast<double>(quint64{rk & ~3u} << 32);
    return rk & 1 ? number / 100 : number;
}

QString error_text(quint8 code)
{
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    default:
        return "#N/A";
    }
}

void put(Sheet& sheet, int row, int column, Sheet::ValueId value)
{
    if (column >= xls_max_columns)
        throw damaged_workbook("单元格的位置超出范围");
    sheet.set_cell(row, column, value);
}

/// A chart on a sheet is a run of records of its own, with cached numbers that look like cells.
void skip_embedded_run(biff::Reader& in)
{
    for (int depth = 1; depth > 0;) {
        const Type type = in.next();
        depth += (type == Type::bof) - (type == Type::eof);
    }
}

class XlsSource : public SheetSource {
public:
    XlsSource(QByteArray file, LegacyEncoding encoding);

    const QStringList& sheet_names() const override { return names_; }
    Sheet read_sheet(int index) const override;

private:
    void read_bound_sheet(biff::Reader in);
    void read_shared_strings(biff::Reader& in);
    QString read_text(biff::Reader& in, int length) const;
    Value read_value(biff::Reader& in, Type type) const;
    Value read_formula_result(biff::Reader& in) const;

    QByteArray file_;
    QByteArray stream_;
    bool unicode_ = true;
    int code_page_ = gbk_code_page; // a file that declares none comes from a Chinese system
    QStringList names_;
    std::vector<size_t> offsets_;
    std::vector<QString> shared_strings_;
};

XlsSource::XlsSource(QByteArray file, LegacyEncoding encoding)
    : file_(std::move(file)),
      stream_(CompoundFile::has_signature(file_) ? CompoundFile(file_).workbook_stream() : file_)
{
    biff::Reader in(stream_);
    const int version = in.next() == Type::bof ? in.u16() : 0;
    if (version != biff::version5 && version != biff::version8)
        throw Error("不支持此excel文件的版本，请用Excel或WPS打开，另存为xls或xlsx格式。");
    unicode_ = version == biff::version8;

    std::vector<biff::Reader> bound_sheets; // their names wait for the code page
    for (Type type; (type = in.next()) != Type::eof;) {
        if (type == Type::file_pass)
            throw encrypted_workbook();
        if (type == Type::code_page && encoding == LegacyEncoding::declared)
            code_page_ = in.u16();
        else if (type == Type::bound_sheet)
            bound_sheets.push_back(in);
        else if (type == Type::sst)
            read_shared_strings(in);
    }
    for (const biff::Reader& record : bound_sheets)
        read_bound_sheet(record);
}

void XlsSource::read_bound_sheet(biff::Reader in)
{
    const size_t offset = in.u32();
    in.u8(); // visibility
    const bool is_worksheet = in.u8() == 0;
    if (is_worksheet) {
        names_.push_back(read_text(in, in.u8()));
        offsets_.push_back(offset);
    }
}

void XlsSource::read_shared_strings(biff::Reader& in)
{
    in.u32(); // how often they are used
    // Some writers overstate the count; a cell that needs a missing string is caught when it is read.
    for (quint32 count = in.u32(); count > 0 && in.has_more(); --count)
        shared_strings_.push_back(in.unicode_text(in.u16()));
}

QString XlsSource::read_text(biff::Reader& in, int length) const
{
    return unicode_ ? in.unicode_text(length) : decode(in.bytes(length), code_page_);
}

Sheet XlsSource::read_sheet(int index) const
{
    Sheet sheet(names_[index]);
    StringIds strings(shared_strings_, sheet);
    biff::Reader in(stream_, offsets_[index]);
    if (in.next() != Type::bof)
        throw damaged_workbook("找不到表页的开头");

    for (Type type; (type = in.next()) != Type::eof;) {
        if (type == Type::bof) {
            skip_embedded_run(in);
        } else if (type == Type::mul_rk) {
            const int row = in.u16();
            for (int column = in.u16(); in.remaining() >= 6; ++column) {
                in.u16(); // format
                put(sheet, row, column, sheet.keep(rk_number(in.u32())));
            }
        } else if (biff::holds_one_value(type)) {
            const int row = in.u16();
            const int column = in.u16();
            in.u16(); // format
            put(sheet, row, column, type == Type::label_sst ? strings.at(in.u32()) : sheet.keep(read_value(in, type)));
        }
    }
    return sheet;
}

Value XlsSource::read_value(biff::Reader& in, Type type) const
{
    switch (type) {
    case Type::number:
        return in.f64();
    case Type::rk:
        return rk_number(in.u32());
    case Type::formula:
        return read_formula_result(in);
    case Type::bool_error: {
        const quint8 value = in.u8();
        return in.u8() ? Value(error_text(value)) : Value(qint64{value != 0});
    }
    default:
        return read_text(in, in.u16());
    }
}

Value XlsSource::read_formula_result(biff::Reader& in) const
{
    // Eight bytes hold a double, unless they end in FFFF: then the first tells the kind and the third the value.
    const auto result = in.bytes(8);
    if (!result.ends_with("\xFF\xFF"))
        return qFromLittleEndian<double>(result.data());
    enum { text, boolean, error, empty_text };
    switch (result[0]) {
    case text:
        while (in.next_is(Type::shared_formula) || in.next_is(Type::array) || in.next_is(Type::table) ||
               in.next_is(Type::continuation))
            in.next();
        if (in.next() != Type::string)
            throw damaged_workbook("公式缺少文本结果");
        return read_text(in, in.u16());
    case boolean:
        return qint64{result[2] != 0};
    case error:
        return error_text(result[2]);
    case empty_text:
        return QString("");
    default:
        throw damaged_workbook("公式结果的类型有误");
    }
}

} // namespace

std::shared_ptr<SheetSource> open_xls(QByteArray file, LegacyEncoding encoding)
{
    return std::make_shared<XlsSource>(std::move(file), encoding);
}

} // namespace teskar
