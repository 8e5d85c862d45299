/*
 * Cleans, measures and formats texts, and keeps no state between calls. The cleaning functions
 * build on each other: `replace_special_word_parted` makes some characters blanks and hands over
 * to `replace_special_word`, which starts with `trim`. `my_len` and `reduce_str` share the running
 * count of `GbkLength`, so that a text is measured and cut by the same rule.
 */
#include "base/text.h"

#include "base/gbk.h"

#include <algorithm>

namespace teskar {
namespace {

bool is_white_space(QChar character)
{
    return character.isSpace() || (character.unicode() >= 0x1C && character.unicode() <= 0x1F);
}

bool is_dropped(QChar character)
{
    return character.unicode() < 0x20 || character.unicode() == 0x7F || character.unicode() == 0x200B;
}

// `remove_if` only moves the kept characters to the front and returns their new end; the
// truncation cuts off what is left behind.
void remove_where(QString& text, bool (*removed)(QChar))
{
    text.truncate(static_cast<int>(std::remove_if(text.begin(), text.end(), removed) - text.begin()));
}

bool is_special_space(QChar character)
{
    return character.unicode() == 0xA0 || character.unicode() == 0x3000;
}

/// Measures a text as it grows, one character at a time.
class GbkLength {
public:
    /// Counts the character at `position` and returns the position after it.
    int add(const QString& text, int position)
    {
        const QChar character = text[position];
        ++characters_;
        bytes_ += character.unicode() < 0x80 ? 1 : 2;
        encodable_ = encodable_ && has_gbk_code(character.unicode());
        const bool pair =
            character.isHighSurrogate() && position + 1 < text.size() && text[position + 1].isLowSurrogate();
        return position + (pair ? 2 : 1);
    }

    // Never shrinks as characters are added, since none counts more than two bytes. "abc" is 3,
    // and a fourth character without a GBK code makes it 2 * 4 = 8, because the earlier letters
    // then count two as well.
    int value() const { return encodable_ ? bytes_ : 2 * characters_; }

private:
    int characters_ = 0;
    int bytes_ = 0;
    bool encodable_ = true;
};

} // namespace

QString trim(const QString& text)
{
    int begin = 0;
    int end = text.size();
    while (begin < end && is_white_space(text[begin]))
        ++begin;
    while (begin < end && is_white_space(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString replace_special_word(const QString& text)
{
    // White space includes U+00A0 and U+3000, so at the ends these vanish here and only those
    // inside become blanks. A blank before a final U+200B is not at the end yet, and stays.
    QString cleaned = trim(text);
    if (std::none_of(cleaned.cbegin(), cleaned.cend(), [](QChar c) { return is_dropped(c) || is_special_space(c); }))
        return cleaned;
    remove_where(cleaned, is_dropped);
    std::replace_if(cleaned.begin(), cleaned.end(), is_special_space, QChar(' '));
    return cleaned;
}

QString replace_special_word_parted(const QString& text)
{
    // Tabs, line ends and U+001C to U+001F meet both tests. "a", tab, "b" thus becomes "a b",
    // where `replace_special_word` alone would give "ab".
    const auto parting = [](QChar c) { return is_dropped(c) && is_white_space(c); };
    QString parted = trim(text);
    // Most texts have nothing to part, and keep sharing the cell's characters.
    if (std::any_of(parted.cbegin(), parted.cend(), parting))
        std::replace_if(parted.begin(), parted.end(), parting, QChar(' '));
    return replace_special_word(parted);
}

QString without_invisible(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (int position = 0; position < text.size();) {
        const QChar first = text[position];
        const bool pair = first.isHighSurrogate() && position + 1 < text.size() && text[position + 1].isLowSurrogate();
        const uint character = pair ? QChar::surrogateToUcs4(first, text[position + 1]) : first.unicode();
        const int width = pair ? 2 : 1;
        // The category is asked of the whole code point, so that format characters beyond U+FFFF
        // are found too. Half a surrogate pair on its own is no format character and is kept.
        const bool invisible =
            (is_dropped(first) && !is_white_space(first)) || QChar::category(character) == QChar::Other_Format;
        if (!invisible)
            kept += text.midRef(position, width);
        position += width;
    }
    return kept;
}

int my_len(const QString& text)
{
    GbkLength length;
    for (int position = 0; position < text.size();)
        position = length.add(text, position);
    return length.value();
}

QString reduce_str(const QString& text, int aim_len)
{
    // A UTF-16 unit counts two at most, so a text this short fits without being measured.
    if (text.size() <= aim_len / 2)
        return text;
    GbkLength length;
    for (int position = 0; position < text.size();) {
        const int next = length.add(text, position);
        // The count already includes the character at `position`, so the cut falls before it. For
        // "ab中c" and a limit of 4 the counts run 1, 2, 4, 5, and "ab中" is returned.
        if (length.value() > aim_len)
            return text.left(position);
        position = next;
    }
    return text;
}

QString ascii_digits(QString text)
{
    const auto is_foreign_digit = [](QChar c) { return c.unicode() >= 0x80 && c.isDigit(); };
    // Looked for first, because changing a shared text copies it.
    if (std::any_of(text.cbegin(), text.cend(), is_foreign_digit))
        for (QChar& character : text)
            if (is_foreign_digit(character))
                character = QChar('0' + character.digitValue());
    return text;
}

bool is_digits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

QString group_thousands(QString amount)
{
    const int first_digit = amount.startsWith('-') ? 1 : 0;
    // Works from right to left, so that an insertion does not shift the places still to come. In
    // "-1234567.50" the point is at 8, and commas go in at 5 and then at 2. Without a point the
    // start is -4 and the amount stays as it is.
    for (int position = amount.indexOf('.') - 3; position > first_digit; position -= 3)
        amount.insert(position, ',');
    return amount;
}

QRegularExpression regex(const QString& pattern, QRegularExpression::PatternOptions options)
{
    return QRegularExpression(pattern, options | QRegularExpression::UseUnicodePropertiesOption);
}

QString detail::fill(const QString& form, std::initializer_list<FillArgument> arguments)
{
    QString text;
    std::size_t in_turn = 0;
    int copied = 0;
    // Only the form is searched, never the text built so far. Braces that hold no number, or a
    // number without an argument, stay as they are, because `copied` does not move past them.
    for (int open = form.indexOf('{'); open >= 0; open = form.indexOf('{', open + 1)) {
        const int close = form.indexOf('}', open);
        if (close < 0)
            break;
        bool is_placeholder = true;
        // Only "{}" advances `in_turn`: the form "{1}{}" with the arguments a and b gives "ba".
        const std::size_t index =
            close == open + 1 ? in_turn++ : form.midRef(open + 1, close - open - 1).toUInt(&is_placeholder);
        if (!is_placeholder || index >= arguments.size())
            continue;
        text += form.midRef(copied, open - copied);
        text += std::data(arguments)[index].text;
        copied = close + 1;
    }
    return text += form.midRef(copied);
}

} // namespace teskar
