/*
 * Reads .xlsx workbooks as a SheetSource. Opening one finds its layout and loads the shared
 * strings, while a sheet is parsed only when read_sheet asks for it. The parser's events go to
 * handlers: ContentHandler gathers the characters of a value or text, and its subclasses decide at
 * the closing tag what becomes of them. SheetHandler keeps the place, type and formula mark of the
 * current cell from its opening tag until then, and turns them and the content into an entry of
 * the Sheet.
 */
#include "sheets/sheet_source.h"
#include "sheets/xlsx_cells.h"
#include "sheets/xlsx_layout.h"
#include "sheets/xml_stream.h"

#include <QDateTime>

#include <charconv>
#include <cmath>
#include <memory_resource>
#include <optional>
#include <unordered_map>

namespace teskar {
namespace {

constexpr size_t max_text_size = 1 << 20; // several times what Excel lets a cell hold
constexpr size_t max_shared_strings = 5'000'000;

// Succeeds only if the number takes up the whole text, so "12abc" gives nothing. std::from_chars
// accepts neither leading blanks nor a plus sign, so callers remove those first.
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
    // std::from_chars also reads words like "nan" and "inf", which stay text here.
    if (!number || !std::isfinite(*number))
        return from_utf8(text);
    constexpr double exact_up_to = 1LL << 53;
    // From 2^53 on, a double can't hold every whole number: "9007199254740993" would end in 2.
    // Plain digits that fit are therefore kept as an integer, while a spelling like "1e16" remains
    // a double.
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
    // A text with only a time is no valid QDateTime, so it is tried as a time and counts as day 0:
    // "12:00:00" gives 0.5. What is neither is returned as text.
    const QTime time = moment.isValid() ? moment.time() : QTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return text;
    qint64 days = moment.isValid() ? QDate(1899, 12, 30).daysTo(moment.date()) : 0;
    // 1 January 1900 lies two days after the base date and gets 1, 28 February gets 59. From 1
    // March, day 61, the plain difference is right.
    if (days > 0 && days <= 60) // Excel counts a 29 February 1900
        --days;
    return static_cast<double>(days) + time.msecsSinceStartOfDay() / 86'400'000.0;
}

/// Gathers a value, or the runs of a text without its phonetic guide.
class ContentHandler : public XmlHandler {
public:
    void start(std::string_view name, const XmlAttributes&) override
    {
        // Content isn't cleared here, so the runs of a formatted text join into one. The mark is
        // set even if no characters follow, which tells an empty element from a missing one.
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
        // A parser may deliver one text in several pieces, so they are added up and the limit
        // applies to the sum.
        content_ += piece;
        if (content_.size() > max_text_size)
            throw damaged_workbook("单元格的文本过长");
    }

protected:
    bool has_content() const { return has_content_; }
    const std::string& content() const { return content_; }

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
            if (strings_.size() == max_shared_strings)
                throw Error("excel文件中的文本过多，无法读取。");
            // Empty strings are stored too, since cells refer to strings by their position.
            // Clearing the content afterwards keeps this text out of the next one.
            strings_.push_back(unescaped_text(content()));
            clear_content();
        }
    }

private:
    std::vector<QString>& strings_;
};

class SheetHandler final : public ContentHandler {
public:
    SheetHandler(Sheet& sheet, const std::vector<QString>& strings) : sheet_(sheet), strings_(strings, sheet) {}

    void start(std::string_view name, const XmlAttributes& attributes) override
    {
        // Elements outside the sheet data are ignored, even if they have the same names as those
        // inside.
        if (!in_data_) {
            in_data_ = name == "sheetData";
        } else if (name == "c") {
            // A cell without a reference comes right after the previous one. Type and formula mark
            // are kept because the value can be judged only at the closing tag.
            place_ = place_of(attributes["r"], place_);
            type_ = attributes["t"];
            has_formula_ = false;
            clear_content();
        } else if (name == "row") {
            // Column -1 stands before the first cell: in row 5, a cell without a reference gets
            // column index 0 and so becomes A5.
            place_ = {row_of(attributes["r"], place_.row), -1};
        } else {
            has_formula_ = has_formula_ || name == "f";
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
        } else if (in_data_ && name == "c") {
            // A formula without a result is recorded as such, so that it differs from an empty
            // cell, which isn't stored at all.
            const Sheet::ValueId cell = lacks_result()  ? Sheet::ValueId::without_result
                                        : has_content() ? value(type_)
                                                        : Sheet::ValueId::absent;
            if (cell != Sheet::ValueId::absent)
                sheet_.set_cell(place_.row, place_.column, cell);
        }
    }

private:
    /// A program that writes formulas without working them out leaves their values out, or empty. Only a text
    /// result may be empty, and LibreOffice 4 keeps one as an inline text.
    bool lacks_result() const
    {
        const bool text = type_ == "str" || type_ == "inlineStr";
        // A formula with an empty `v` lacks its result if the cell is a number, but has an empty
        // text as its result if the type is "str".
        return has_formula_ && (!has_content() || (!text && without_blanks(content()).empty()));
    }

    Sheet::ValueId value(std::string_view type)
    {
        // Errors are kept as the text they show, such as "#N/A". These types skip the trimming
        // below, so blanks in a text survive.
        if (type == "inlineStr" || type == "str" || type == "e")
            return inline_text();
        const std::string_view text = without_blanks(content());
        if (text.empty())
            return Sheet::ValueId::absent;
        // An index that is no number becomes SIZE_MAX, far beyond the limit on shared strings, so
        // it can't pass for an existing one.
        if (type == "s")
            return strings_.at(parse_number<size_t>(text).value_or(SIZE_MAX));
        // Truth values become the integers 1 and 0.
        if (type == "b")
            return sheet_.keep(qint64{text == "1" || text == "true"});
        return sheet_.keep(type == "d" ? date_cell(from_utf8(text)) : number_cell(text));
    }

    /// Repeated texts share one value, as they would in a file with shared strings.
    Sheet::ValueId inline_text()
    {
        const std::string_view text = content();
        if (const auto known = inline_texts_.find(text); known != inline_texts_.end())
            return known->second;
        // The map's keys are views, and the content they would point to is reused for the next
        // cell, so a new key gets its own copy. The extra byte keeps the request above zero for an
        // empty text.
        auto* key = static_cast<char*>(text_memory_.allocate(text.size() + 1, 1));
        // The key is the text as the file spells it, so escapes are resolved only once per
        // distinct text.
        return inline_texts_[{key, text.copy(key, text.size())}] = sheet_.keep(unescaped_text(text));
    }

    Sheet& sheet_;
    StringIds strings_;
    // Nearly every cell is looked up here, so the entries lie close together.
    std::pmr::monotonic_buffer_resource text_memory_;
    // Has to be declared after text_memory_, which it allocates from: members are built in this
    // order and destroyed in reverse.
    std::pmr::unordered_map<std::string_view, Sheet::ValueId> inline_texts_{&text_memory_};
    bool in_data_ = false;
    CellPlace place_;
    std::string type_;
    bool has_formula_ = false;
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

    // Parses the sheet anew on every call, with a handler of its own. `index` counts in
    // sheet_names() and isn't checked here.
    Sheet read_sheet(int index) const override
    {
        Sheet sheet(layout_.sheet_names[index]);
        SheetHandler handler(sheet, shared_strings_);
        parse_xml(archive_, layout_.sheet_entries[index], handler);
        return sheet;
    }

private:
    // Has to stand before layout_, whose initializer already reads from the archive.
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
