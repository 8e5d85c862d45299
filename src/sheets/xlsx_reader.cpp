#include "sheets/sheet_source.h"
#include "sheets/xlsx_cells.h"
#include "sheets/xlsx_layout.h"
#include "sheets/xml_stream.h"

#include <QDateTime>

#include <charconv>
#include <cmath>
#include <optional>

namespace teskar {
namespace {

constexpr size_t max_text_size = 1 << 20; // several times what Excel lets a cell hold

template <typename Number>
std::optional<Number> parse_number(std::string_view text)
{
    Number number{};
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, number);
    return result.ec == std::errc() && result.ptr == end ? std::optional(number) : std::nullopt;
}

std::string_view without_blanks(std::string_view text)
{
    while (!text.empty() && static_cast<uchar>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<uchar>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

/// What an exporter wrongly marks as a number stays text, for the import's checks to judge.
Value number_cell(std::string_view text)
{
    const auto number = parse_number<double>(text.starts_with('+') ? text.substr(1) : text);
    if (!number || !std::isfinite(*number))
        return from_utf8(text);
    constexpr double exact_up_to = 1LL << 53;
    if (std::abs(*number) >= exact_up_to) {
        if (const auto whole = parse_number<qint64>(text))
            return *whole;
    }
    return *number;
}

/// The serial number of an ISO date, date and time, or time.
Value date_cell(const QString& text)
{
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    const QTime time = moment.isValid() ? moment.time() : QTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return text;
    qint64 days = moment.isValid() ? QDate(1899, 12, 30).daysTo(moment.date()) : 0;
    if (days > 0 && days <= 60) // Excel counts a 29 February 1900
        --days;
    return static_cast<double>(days) + time.msecsSinceStartOfDay() / 86'400'000.0;
}

/// Gathers a value, or the runs of a text without its phonetic guide.
class ContentHandler : public XmlHandler {
public:
    void start(std::string_view name, const XmlAttributes&) override
    {
        if (name == "v" || (name == "t" && !in_phonetics_))
            gathering_ = has_content_ = true;
        else if (name == "rPh")
            in_phonetics_ = true;
    }

    void end(std::string_view name) override
    {
        gathering_ = false;
        if (name == "rPh")
            in_phonetics_ = false;
    }

    void text(std::string_view piece) override
    {
        if (!gathering_)
            return;
        content_ += piece;
        if (content_.size() > max_text_size)
            throw damaged_workbook("单元格的文本过长");
    }

protected:
    bool has_content() const { return has_content_; }
    std::string_view content() const { return content_; }

    void clear_content()
    {
        content_.clear();
        has_content_ = false;
    }

private:
    std::string content_;
    bool has_content_ = false;
    bool gathering_ = false;
    bool in_phonetics_ = false;
};

class SharedStringsHandler final : public ContentHandler {
public:
    explicit SharedStringsHandler(std::vector<QString>& strings) : strings_(strings) {}

    void end(std::string_view name) override
    {
        ContentHandler::end(name);
        if (name == "si") {
            strings_.push_back(unescaped_text(content()));
            clear_content();
        }
    }

private:
    std::vector<QString>& strings_;
};

class SheetHandler final : public ContentHandler {
public:
    SheetHandler(Sheet& sheet, const std::vector<QString>& strings) : sheet_(sheet), strings_(strings) {}

    void start(std::string_view name, const XmlAttributes& attributes) override
    {
        if (!in_data_) {
            in_data_ = name == "sheetData";
        } else if (name == "c") {
            place_ = place_of(attributes["r"], place_);
            type_ = attributes["t"];
            clear_content();
        } else if (name == "row") {
            place_ = {row_of(attributes["r"], place_.row), -1};
        } else {
            // An inline text holds over a value beside it.
            if (name == "is")
                clear_content();
            ContentHandler::start(name, attributes);
        }
    }

    void end(std::string_view name) override
    {
        ContentHandler::end(name);
        if (name == "sheetData") {
            in_data_ = false;
        } else if (in_data_ && name == "c" && has_content()) {
            if (Value cell = value(type_); !is_null(cell))
                sheet_.set_cell(place_.row, place_.column, std::move(cell));
        }
    }

private:
    Value value(std::string_view type) const
    {
        if (type == "inlineStr" || type == "str" || type == "e")
            return unescaped_text(content());
        const std::string_view text = without_blanks(content());
        if (text.empty())
            return {};
        if (type == "s") {
            if (const auto index = parse_number<size_t>(text); index && *index < strings_.size())
                return strings_[*index];
            throw damaged_workbook("单元格引用了不存在的文本");
        }
        if (type == "b")
            return qint64{text == "1" || text == "true"};
        return type == "d" ? date_cell(from_utf8(text)) : number_cell(text);
    }

    Sheet& sheet_;
    const std::vector<QString>& strings_;
    bool in_data_ = false;
    CellPlace place_;
    std::string type_;
};

class XlsxSource : public SheetSource {
public:
    explicit XlsxSource(QByteArray file) : archive_(std::move(file)), layout_(read_xlsx_layout(archive_))
    {
        // Some writers announce shared strings and then have none to store.
        if (!layout_.shared_strings.isEmpty() && archive_.contains(layout_.shared_strings)) {
            SharedStringsHandler handler(shared_strings_);
            parse_xml(archive_, layout_.shared_strings, handler);
        }
    }

    const QStringList& sheet_names() const override { return layout_.sheet_names; }

    Sheet read_sheet(int index) const override
    {
        Sheet sheet(layout_.sheet_names[index]);
        SheetHandler handler(sheet, shared_strings_);
        parse_xml(archive_, layout_.sheet_entries[index], handler);
        return sheet;
    }

private:
    ZipArchive archive_;
    XlsxLayout layout_;
    std::vector<QString> shared_strings_;
};

} // namespace

std::shared_ptr<SheetSource> open_xlsx(QByteArray file)
{
    return std::make_shared<XlsxSource>(std::move(file));
}

} // namespace teskar
