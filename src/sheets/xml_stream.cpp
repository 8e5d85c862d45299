/*
 * Turns an XML document that arrives in pieces into start, text and end calls on a handler,
 * without holding the whole document. XmlStream collects the first bytes until reader_for can
 * choose between expat and the scanner for UTF-8, then passes everything on to the chosen parser.
 * Both parsers limit nesting and the amount of input taken without progress, refuse document
 * types, and report bad input as exceptions. finish() must follow the last piece, since only then
 * does a missing or unclosed root element show.
 */
#include "sheets/xml_stream.h"

#include "sheets/sheet_source.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>

namespace teskar {
namespace {

// The parser keeps every open element and an unfinished tag in memory.
constexpr int max_depth = 100;
// 4 MiB. The scanner applies it to any unfinished token, text and comments included.
constexpr size_t max_tag_size = 4 << 20;
// The scanning methods return this in place of a position when the token goes on beyond the input
// at hand.
constexpr size_t incomplete = std::string_view::npos;

Error malformed(const QString& name)
{
    return damaged_workbook(name + "的XML格式有误");
}

bool is_space(char character)
{
    return character == ' ' || character == '\n' || character == '\t' || character == '\r';
}

bool is_ascii_letter(char character)
{
    // Setting this bit turns 'A' (0x41) into 'a' (0x61) and leaves lower case alone; no character
    // other than a letter lands between 'a' and 'z'.
    const char lower = static_cast<char>(character | 0x20);
    return lower >= 'a' && lower <= 'z';
}

/// Whether two ASCII texts agree but for the case of letters.
bool equal_ignoring_case(std::string_view text, std::string_view lower)
{
    // Only the first text is folded, so the second must be given in lower case: "UTF-8" matches
    // "utf-8".
    return text.size() == lower.size() &&
           std::ranges::equal(text, lower, {}, [](char c) { return is_ascii_letter(c) ? char(c | 0x20) : c; });
}

bool is_name_character(uchar character, bool first)
{
    // Bytes above ASCII pass here without a look at the character they belong to; check_name
    // verifies their encoding later.
    if (is_ascii_letter(static_cast<char>(character)) || character == '_' || character == ':' || character >= 0x80)
        return true;
    return !first && ((character >= '0' && character <= '9') || character == '-' || character == '.');
}

/// Where the name that begins at `from` ends.
size_t name_end(std::string_view text, size_t from)
{
    // The result equals `from` if no name begins there, which callers see as an empty name.
    size_t end = from;
    while (end < text.size() && is_name_character(text[end], end == from))
        ++end;
    return end;
}

void append_utf8(std::string& text, char32_t code)
{
    // The code must have passed is_xml_character. The first byte tells the length and each later
    // one carries six bits: U+20AC becomes E2 82 AC.
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | code >> 6);
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | code >> 12);
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | code >> 18);
        text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

/// The value of a digit of a character reference; -1 for anything else.
int digit_value(char digit, bool hexadecimal)
{
    // Folds 'B' to 'b', which then counts as 1 + 10 = 11.
    const char lower = static_cast<char>(digit | 0x20);
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    return hexadecimal && lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

bool is_xml_character(char32_t code)
{
    // Leaves out the control characters other than tab and line ends, the surrogates D800 to DFFF,
    // and FFFE and FFFF.
    return code == '\t' || code == '\n' || code == '\r' || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

/// How many bytes the character in UTF-8 at `byte`, above ASCII, takes; 0 if it is malformed or not allowed in XML.
int character_length(const uchar* byte, const uchar* end)
{
    const uchar lead = *byte;
    // C0 and C1 could only begin an overlong form, and leads above F4 lie past the last code
    // point. 80 to BF are continuation bytes and begin nothing.
    const int length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
    // A character cut off by the end counts as malformed, so callers must pass whole tokens, never
    // an arbitrary slice.
    if (length == 0 || end - byte < length)
        return 0;
    // Keeps the payload bits of the lead: for three bytes the mask is 0x0F, so E2 contributes 2.
    char32_t code = lead & (0x7F >> length);
    for (int index = 1; index < length; ++index) {
        if ((byte[index] & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte[index] & 0x3F);
    }
    // Refuses overlong forms: E0 80 80 decodes to 0, though three bytes must encode at least
    // 0x800.
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    return code >= smallest && is_xml_character(code) ? length : 0;
}

/// The first place from `at` on that holds no blank.
size_t after_blanks(std::string_view text, size_t at)
{
    while (at < text.size() && is_space(text[at]))
        ++at;
    return at;
}

/// Takes ` name="value"` off the front of a declaration's content and returns the value; nothing if it isn't there.
std::optional<std::string_view> take_pseudo_attribute(std::string_view& content, std::string_view name)
{
    // A result of 0 means that no blank precedes the name, and one is required. `content` is left
    // unchanged on every failure, so the caller can try the next name at the same place.
    size_t at = after_blanks(content, 0);
    if (at == 0 || !content.substr(at).starts_with(name))
        return std::nullopt;
    at = after_blanks(content, at + name.size());
    if (at == content.size() || content[at] != '=')
        return std::nullopt;
    at = after_blanks(content, at + 1);
    if (at == content.size() || (content[at] != '"' && content[at] != '\''))
        return std::nullopt;
    // The value ends at the same kind of quote that opened it, so the other kind may occur inside.
    const size_t end = content.find(content[at], at + 1);
    if (end == content.npos)
        return std::nullopt;
    const std::string_view value = content.substr(at + 1, end - at - 1);
    // From " encoding='UTF-8' " this leaves the final blank, where the next attribute would begin.
    content.remove_prefix(end + 1);
    return value;
}

/// Reads what an XML declaration holds between "<?xml" and "?>": a version, then perhaps an encoding and whether the
/// document stands alone, each after a blank. Returns the encoding, empty if none is named, or nothing if malformed.
std::optional<std::string_view> declared_encoding(std::string_view content)
{
    const auto is_name = [](std::string_view value) {
        // Letters, digits, '_', '-' and '.' remain; is_name_character alone would also admit
        // colons and bytes above ASCII. An empty value passes, so the encoding is tested for that
        // separately.
        return std::ranges::all_of(value, [](char c) { return is_name_character(c, false); }) &&
               std::ranges::none_of(value, [](char c) { return static_cast<uchar>(c) >= 0x80 || c == ':'; });
    };
    const auto version = take_pseudo_attribute(content, "version");
    if (!version || !is_name(*version))
        return std::nullopt;
    const auto encoding = take_pseudo_attribute(content, "encoding");
    if (encoding && (!is_name(*encoding) || encoding->empty() || !is_ascii_letter(encoding->front())))
        return std::nullopt;
    const auto standalone = take_pseudo_attribute(content, "standalone");
    // The three are tried in their fixed order, so one that is out of place, such as an encoding
    // after standalone, stays in `content` and fails the test for blanks.
    if ((standalone && *standalone != "yes" && *standalone != "no") || !std::ranges::all_of(content, is_space))
        return std::nullopt;
    return encoding.value_or(std::string_view());
}

} // namespace

class XmlStream::Parser {
public:
    virtual ~Parser() = default;

    // Pieces come in document order. `last` marks the end of the document, and the piece may then
    // be empty.
    virtual void feed(std::string_view piece, bool last) = 0;
};

namespace {

// Wraps expat, whose C callbacks get this object back as user data and pass the events to the
// handler. The object must therefore stay at one address for as long as the parser lives.
class ExpatParser final : public XmlStream::Parser {
public:
    ExpatParser(const QString& name, XmlHandler& handler) : name_(name), handler_(handler)
    {
        if (!expat_)
            throw std::bad_alloc();
        XML_SetUserData(expat_.get(), this);
        XML_SetElementHandler(expat_.get(), on_start, on_end);
        XML_SetCharacterDataHandler(expat_.get(), on_text);
        XML_SetStartDoctypeDeclHandler(expat_.get(), on_doctype);
    }

    void feed(std::string_view piece, bool last) override
    {
        // relay() resets the count at each event, so only a stretch without events, such as a huge
        // comment or an unfinished tag, can add up to the limit.
        bytes_without_event_ += piece.size();
        const auto status = XML_Parse(expat_.get(), piece.data(), static_cast<int>(piece.size()), last);
        // Has to come first: stopping the parser also yields an error status, and the handler's
        // own exception would be reported as malformed XML.
        if (failure_)
            std::rethrow_exception(failure_);
        if (status != XML_STATUS_OK || bytes_without_event_ > max_tag_size)
            throw malformed(name_);
    }

private:
    /// An exception must not pass through the C library, so it is kept until that returns.
    template <typename Action>
    static void relay(void* self, Action action)
    {
        ExpatParser& parser = *static_cast<ExpatParser*>(self);
        // Expat may still make a few callbacks after it was told to stop; they must not reach the
        // handler or replace the first failure.
        if (parser.failure_)
            return;
        parser.bytes_without_event_ = 0;
        try {
            action(parser);
        } catch (...) {
            parser.failure_ = std::current_exception();
            // False means that parsing cannot be resumed.
            XML_StopParser(parser.expat_.get(), false);
        }
    }

    static void on_start(void* self, const char* name, const char** attributes)
    {
        relay(self, [&](ExpatParser& parser) {
            // The hundredth level is accepted and the next one refused.
            if (++parser.depth_ > max_depth)
                throw malformed(parser.name_);
            parser.handler_.start(local_name(name), XmlAttributes(attributes));
        });
    }

    static void on_end(void* self, const char* name)
    {
        relay(self, [&](ExpatParser& parser) {
            --parser.depth_;
            parser.handler_.end(local_name(name));
        });
    }

    static void on_text(void* self, const char* text, int size)
    {
        // Expat may split one run of text over several calls, so a handler has to join them.
        relay(self, [&](ExpatParser& parser) { parser.handler_.text({text, static_cast<size_t>(size)}); });
    }

    // The format forbids document types, whose entities could expand without bound.
    static void on_doctype(void* self, const char*, const char*, const char*, int)
    {
        relay(self, [](ExpatParser& parser) { throw malformed(parser.name_); });
    }

    QString name_;
    XmlHandler& handler_;
    // No encoding is imposed, so expat determines it from the document. The parser is freed with
    // this object, also when the constructor throws.
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> expat_{XML_ParserCreate(nullptr), XML_ParserFree};
    std::exception_ptr failure_;
    size_t bytes_without_event_ = 0;
    int depth_ = 0;
};

/// Reads a document in UTF-8 and checks that it is well formed, as expat would; it knows no document type, as the
/// format has none. A piece is scanned up to its last whole token, and the rest waits for the next one.
class Scanner final : public XmlStream::Parser {
public:
    Scanner(const QString& name, XmlHandler& handler) : name_(name), handler_(handler) {}

    void feed(std::string_view piece, bool last) override
    {
        // With nothing left over, the piece is scanned where it lies and only its unfinished tail
        // is copied.
        if (pending_.empty()) {
            pending_.assign(piece.substr(scan(piece, last)));
        } else {
            // The token's earlier part goes in front: `<c r=` followed by `"A1">` is scanned again
            // from the '<'. Erasing waits until scan() returns, as its views point into this
            // buffer.
            pending_ += piece;
            pending_.erase(0, scan(pending_, last));
        }
        if (pending_.size() > max_tag_size)
            throw malformed(name_);
        // An incomplete token has already thrown in scan(), which leaves an absent root or
        // elements still open.
        if (last && (!root_seen_ || !open_starts_.empty()))
            throw malformed(name_);
    }

private:
    /// Returns how much of `in` was taken.
    size_t scan(std::string_view in, bool last)
    {
        size_t at = 0;
        // A byte order mark and a declaration are accepted only at the very start; a later "<?xml
        // " reaches instruction(), which refuses it. The blank after the name matters:
        // "<?xml-stylesheet" is an ordinary instruction.
        if (!started_) {
            started_ = true;
            if (in.starts_with("\xEF\xBB\xBF"))
                at = 3;
            // The caller has read the whole declaration and found it sound before it chose this parser.
            if (in.substr(at).starts_with("<?xml") && in.size() > at + 5 && is_space(in[at + 5]))
                at = in.find("?>", at) + 2;
        }
        while (at < in.size()) {
            const size_t next = in[at] == '<' ? markup(in, at) : text_run(in, at, last);
            // Breaking here leaves `at` on the token's first byte, so that the whole token is kept
            // for the next piece.
            if (next == incomplete) {
                if (last)
                    throw malformed(name_);
                break;
            }
            at = next;
        }
        return at;
    }

    size_t text_run(std::string_view in, size_t at, bool last)
    {
        const void* less_than = std::memchr(in.data() + at, '<', in.size() - at);
        const size_t end = less_than ? static_cast<const char*>(less_than) - in.data() : in.size();
        // Waiting for the next '<' keeps references, line ends and "]]>" from being judged in
        // halves. At the end of the document the rest is taken as it is.
        if (!less_than && !last)
            return incomplete;
        character_data(in.substr(at, end - at), false);
        return end;
    }

    size_t markup(std::string_view in, size_t at)
    {
        const std::string_view rest = in.substr(at);
        if (rest.size() < 2)
            return incomplete;
        if (rest[1] == '/')
            return end_tag(in, at);
        if (rest[1] == '?')
            return instruction(in, at);
        if (rest[1] != '!')
            return start_tag(in, at);
        if (rest.starts_with("<!--"))
            return comment(in, at);
        if (rest.starts_with("<![CDATA[")) {
            const size_t end = in.find("]]>", at + 9);
            if (end == in.npos)
                return incomplete;
            character_data(in.substr(at + 9, end - at - 9), true);
            return end + 3;
        }
        // A document type, among others: the format forbids it, and its entities could expand without bound.
        if (rest.size() < 9)
            return incomplete;
        throw malformed(name_);
    }

    size_t comment(std::string_view in, size_t at)
    {
        // Two hyphens may occur only at the end of a comment, so the first pair found must be
        // followed by '>'. The byte after them is needed to decide, hence the wait.
        const size_t dashes = in.find("--", at + 4);
        if (dashes == in.npos || dashes + 2 == in.size())
            return incomplete;
        if (in[dashes + 2] != '>')
            throw malformed(name_);
        check_characters(in.substr(at + 4, dashes - at - 4));
        return dashes + 3;
    }

    size_t instruction(std::string_view in, size_t at)
    {
        const size_t end = in.find("?>", at + 2);
        if (end == in.npos)
            return incomplete;
        const size_t target_end = name_end(in, at + 2);
        const std::string_view target = in.substr(at + 2, target_end - at - 2);
        // The name "xml" is reserved in any mix of case. What follows the target must be a blank
        // unless the instruction ends right there. The handler is not told of instructions.
        if (equal_ignoring_case(target, "xml") || (target_end != end && !is_space(in[target_end])))
            throw malformed(name_);
        check_name(target);
        check_characters(in.substr(target_end, end - target_end));
        return end + 2;
    }

    size_t end_tag(std::string_view in, size_t at)
    {
        // Unlike a start tag, an end tag has no quoted values, so the first '>' closes it.
        const size_t greater_than = in.find('>', at + 2);
        if (greater_than == in.npos)
            return incomplete;
        const size_t end = name_end(in, at + 2);
        const std::string_view name = in.substr(at + 2, end - at - 2);
        for (size_t blank = end; blank < greater_than; ++blank) {
            if (!is_space(in[blank]))
                throw malformed(name_);
        }
        // The innermost name runs from the last start to the end of the text. With "a" and "row"
        // open, the text is "arow" and the starts are 0 and 1, so only "row" may close. Prefixes
        // take part in the comparison, though the handler gets local names.
        if (open_starts_.empty() || std::string_view(open_names_).substr(open_starts_.back()) != name)
            throw malformed(name_);
        open_names_.resize(open_starts_.back());
        open_starts_.pop_back();
        handler_.end(local_name(name));
        return greater_than + 1;
    }

    size_t start_tag(std::string_view in, size_t at)
    {
        const size_t end = name_end(in, at + 1);
        // A name that reaches the end of the input may continue in the next piece.
        if (end == in.size())
            return incomplete;
        const std::string_view name = in.substr(at + 1, end - at - 1);
        check_name(name);
        attribute_text_.clear();
        attribute_starts_.clear();

        size_t next = end;
        bool empty = false;
        for (;;) {
            const size_t blank = next;
            next = after_blanks(in, next);
            if (next == in.size())
                return incomplete;
            if (in[next] == '>') {
                ++next;
                break;
            }
            if (in[next] == '/') {
                if (next + 1 == in.size())
                    return incomplete;
                if (in[next + 1] != '>')
                    throw malformed(name_);
                next += 2;
                empty = true;
                break;
            }
            // No blank was skipped, so the attribute touches what stands before it, as in
            // `a="1"b="2"`. The tag's end is tested earlier, since it needs no blank.
            if (next == blank)
                throw malformed(name_);
            next = attribute(in, next);
            if (next == incomplete)
                return incomplete;
        }

        // The root has been opened and closed, so this would be a second one.
        if (root_seen_ && open_starts_.empty())
            throw malformed(name_);
        // Tested before the push, so that an empty element at the limit is refused as well.
        if (open_starts_.size() == max_depth)
            throw malformed(name_);
        root_seen_ = true;
        attribute_pointers_.clear();
        // The pointers are taken only now because the text may move in memory while it grows. They
        // form the list that expat would pass: name, value, name, value, then null.
        for (const size_t start : attribute_starts_)
            attribute_pointers_.push_back(attribute_text_.data() + start);
        attribute_pointers_.push_back(nullptr);
        const std::string_view local = local_name(name);
        if (!empty) {
            open_starts_.push_back(open_names_.size());
            open_names_ += name;
        }
        // The attributes point into buffers that the next start tag overwrites, so a handler must
        // copy what it wants to keep.
        handler_.start(local, XmlAttributes(attribute_pointers_.data()));
        // An element such as `<c/>` never joins the open ones, yet the handler gets both its start
        // and its end.
        if (empty)
            handler_.end(local);
        return next;
    }

    /// Reads name="value" into the attribute text, each part ending in a zero byte.
    size_t attribute(std::string_view in, size_t at)
    {
        const size_t end = name_end(in, at);
        if (end == in.size())
            return incomplete;
        const std::string_view name = in.substr(at, end - at);
        check_name(name);
        size_t next = after_blanks(in, end);
        if (next == in.size())
            return incomplete;
        if (in[next] != '=')
            throw malformed(name_);
        next = after_blanks(in, next + 1);
        if (next == in.size())
            return incomplete;
        const char quote = in[next];
        if (quote != '"' && quote != '\'')
            throw malformed(name_);
        // Searching for the quote allows a '>' inside the value, which is why a start tag is not
        // simply cut at the first '>'.
        const size_t value_end = in.find(quote, next + 1);
        if (value_end == in.npos)
            return incomplete;

        // Names stand at the even places and values at the odd ones. An attribute given twice
        // makes the document malformed.
        for (size_t index = 0; index < attribute_starts_.size(); index += 2) {
            if (std::string_view(attribute_text_.data() + attribute_starts_[index]) == name)
                throw malformed(name_);
        }
        attribute_starts_.push_back(attribute_text_.size());
        attribute_text_.append(name).push_back('\0');
        attribute_starts_.push_back(attribute_text_.size());
        const std::string_view value = in.substr(next + 1, value_end - next - 1);
        // Also refuses zero bytes, so the terminator is the only one in each part.
        check_characters(value);
        for (size_t index = 0; index < value.size(); ++index) {
            const char character = value[index];
            // Only a literal '<' is refused; one written as `&lt;` is added by reference() and not
            // looked at again.
            if (character == '<')
                throw malformed(name_);
            if (character == '&') {
                // The index moves to the semicolon and the loop then steps past it.
                index = reference(value, index, attribute_text_);
            } else if (is_space(character)) {
                // Line ends count once, as they are normalized before the value is.
                attribute_text_ += ' ';
                if (character == '\r' && index + 1 < value.size() && value[index + 1] == '\n')
                    ++index;
            } else {
                attribute_text_ += character;
            }
        }
        attribute_text_.push_back('\0');
        return value_end + 1;
    }

    void character_data(std::string_view text, bool verbatim)
    {
        // Outside the root only blanks may stand, and a CDATA section is refused there even if it
        // is empty or blank.
        if (open_starts_.empty()) {
            if (verbatim || !std::ranges::all_of(text, is_space))
                throw malformed(name_);
            return;
        }
        // Text with nothing to convert goes to the handler as a view of the input, without a copy.
        // Either way the view holds only for the duration of the call.
        if (!check_characters(text)) {
            handler_.text(text);
            return;
        }
        decoded_.clear();
        for (size_t index = 0; index < text.size(); ++index) {
            const char character = text[index];
            // Every line end becomes one line feed: "a\r\nb\rc" yields "a\nb\nc". A carriage
            // return written as a reference is kept.
            if (character == '\r') {
                decoded_ += '\n';
                if (index + 1 < text.size() && text[index + 1] == '\n')
                    ++index;
            } else if (character == '&' && !verbatim) {
                index = reference(text, index, decoded_);
            } else if (character == ']' && !verbatim && text.substr(index).starts_with("]]>")) {
                // XML forbids this sequence in ordinary text; a lone bracket is copied like any
                // other character.
                throw malformed(name_);
            } else {
                decoded_ += character;
            }
        }
        handler_.text(decoded_);
    }

    /// Appends what the reference at `at` stands for, and returns the place of its semicolon.
    size_t reference(std::string_view text, size_t at, std::string& target) const
    {
        // The text is a whole token, so a missing semicolon is an error and not a reason to wait.
        const size_t semicolon = text.find(';', at + 1);
        if (semicolon == text.npos)
            throw malformed(name_);
        const std::string_view name = text.substr(at + 1, semicolon - at - 1);
        if (name.starts_with('#')) {
            // `&#x41;` and `&#65;` both give 'A'; the 'x' must be in lower case.
            const bool hexadecimal = name.starts_with("#x");
            const std::string_view digits = name.substr(hexadecimal ? 2 : 1);
            char32_t code = 0;
            for (const char digit : digits) {
                const int value = digit_value(digit, hexadecimal);
                // Testing before each multiplication keeps the sum within 32 bits: at most
                // 0x10FFFF * 16 + 15. A result that ends up too large is caught by
                // is_xml_character below.
                if (value < 0 || code > 0x10FFFF)
                    throw malformed(name_);
                code = code * (hexadecimal ? 16 : 10) + value;
            }
            if (digits.empty() || !is_xml_character(code))
                throw malformed(name_);
            append_utf8(target, code);
        } else {
            // Other entities would need a document type to define them, so these five are all
            // there are.
            static constexpr std::pair<std::string_view, char> entities[] = {
                {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
            const auto* entity = std::ranges::find(entities, name, &std::pair<std::string_view, char>::first);
            if (entity == std::end(entities))
                throw malformed(name_);
            target += entity->second;
        }
        return semicolon;
    }

    void check_name(std::string_view name) const
    {
        // The places where a name is expected but none begins, as in "< a>", end up here.
        if (name.empty())
            throw malformed(name_);
        check_characters(name);
    }

    /// Throws if the text is not well-formed UTF-8 of characters that XML allows. Returns whether it holds a
    /// carriage return, an ampersand or a closing bracket, which character data must not pass on as they stand.
    bool check_characters(std::string_view text) const
    {
        // Keeps collecting to the end, because the rest of the text must be validated even after a
        // special character was found.
        bool special = false;
        const auto* byte = reinterpret_cast<const uchar*>(text.data());
        const auto* const end = byte + text.size();
        while (byte < end) {
            const uchar lead = *byte;
            if (lead < 0x80) {
                if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r')
                    throw malformed(name_);
                special |= lead == '\r' || lead == '&' || lead == ']';
                ++byte;
                continue;
            }
            const int length = character_length(byte, end);
            if (length == 0)
                throw malformed(name_);
            byte += length;
        }
        return special;
    }

    QString name_;
    XmlHandler& handler_;
    // Begins at the first byte of an unfinished token, or is empty between tokens.
    std::string pending_;
    bool started_ = false;
    bool root_seen_ = false;
    std::string open_names_; ///< the names of the open elements, one after the other
    // Where each open element's name begins in open_names_; the number of entries is the current
    // depth.
    std::vector<size_t> open_starts_;
    std::string attribute_text_;
    // Offsets of names and values in turn, since pointers would not survive the text's growth.
    std::vector<size_t> attribute_starts_;
    std::vector<const char*> attribute_pointers_;
    std::string decoded_;
};

/// Which parser can read a document that begins with these bytes; nothing while they do not tell.
std::optional<XmlStream::Reader> reader_for(std::string_view head, bool last)
{
    const std::string_view mark = "\xEF\xBB\xBF";
    const std::string_view rest = head.substr(head.starts_with(mark) ? mark.size() : 0);
    // Six bytes hold "<?xml" and the character after it, which shows whether a declaration begins.
    if (!last && rest.size() < 6)
        return std::nullopt;
    // Another encoding, or a byte that no document in UTF-8 begins with.
    if (!rest.empty() &&
        (rest[0] == '\0' || static_cast<uchar>(rest[0]) >= 0x80 || (rest.size() > 1 && rest[1] == '\0')))
        return XmlStream::Reader::expat;
    if (rest.starts_with("<?xml") && rest.size() > 5 && is_space(rest[5])) {
        const size_t end = rest.find("?>");
        // The declaration's end has not arrived. More input is awaited up to the size limit, after
        // which expat gets the document as it is.
        if (end == rest.npos)
            return last || rest.size() > max_tag_size ? std::optional(XmlStream::Reader::expat) : std::nullopt;
        // Expat refuses a malformed declaration.
        const auto encoding = declared_encoding(rest.substr(5, end - 5));
        // A declaration without an encoding means UTF-8, which the scanner can read.
        if (!encoding || (!encoding->empty() && !equal_ignoring_case(*encoding, "utf-8")))
            return XmlStream::Reader::expat;
    }
    return XmlStream::Reader::fastest;
}

std::unique_ptr<XmlStream::Parser> parser_for(XmlStream::Reader reader, const QString& name, XmlHandler& handler)
{
    if (reader == XmlStream::Reader::expat)
        return std::make_unique<ExpatParser>(name, handler);
    return std::make_unique<Scanner>(name, handler);
}

} // namespace

XmlStream::XmlStream(const QString& name, XmlHandler& handler, Reader reader) : name_(name), handler_(handler)
{
    // With expat requested there is nothing to find out; otherwise parser_ stays null until take()
    // has seen enough of the document.
    if (reader == Reader::expat)
        parser_ = parser_for(reader, name_, handler_);
}

XmlStream::~XmlStream() = default;

void XmlStream::feed(std::string_view piece)
{
    take(piece, false);
}

void XmlStream::finish()
{
    // The empty last piece also forces a choice of parser for a document too short to have settled
    // it before.
    take({}, true);
}

void XmlStream::take(std::string_view piece, bool last)
{
    if (!parser_) {
        head_ += piece;
        const auto reader = reader_for(head_, last);
        if (!reader)
            return;
        parser_ = parser_for(*reader, name_, handler_);
        // The parser has seen nothing yet, so it gets all the bytes collected, of which the
        // current piece is the end.
        piece = head_;
    }
    parser_->feed(piece, last);
    // Must wait until the parser has returned, as `piece` may be a view of this text.
    head_ = {};
}

void parse_xml(const ZipArchive& archive, const QString& name, XmlHandler& handler)
{
    XmlStream stream(name, handler);
    // The handler is called while the entry is being unpacked, so it may have acted on part of a
    // document that later proves malformed.
    archive.stream(name, [&](std::string_view piece) { stream.feed(piece); });
    stream.finish();
}

} // namespace teskar
