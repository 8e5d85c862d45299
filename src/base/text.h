#pragma once

#include "base/value.h"

#include <QRegularExpression>
#include <QString>

#include <concepts>
#include <initializer_list>

namespace teskar {

/// Removes white space at both ends. Unlike QString::trimmed, it counts U+001C to U+001F as white space.
QString trim(const QString& text);

/// Cleans an imported or typed text: trims it, drops control characters and U+200B, and turns U+00A0 and U+3000 into
/// blanks. It does not trim again afterwards.
QString replace_special_word(const QString& text);

/// As `replace_special_word`, but the white space that it would drop inside the text (a line end, a tab and their kin)
/// becomes a blank, so that the words on either side stay apart: for a text whose words are read one by one later,
/// such as a buyer's e-mail address typed beside a name or a telephone.
QString replace_special_word_parted(const QString& text);

/// The text without the characters that `replace_special_word` drops, save the white space that parts lines and
/// values, and without the invisible format characters: U+FEFF, the joiners, the marks and embeddings of direction,
/// the soft hyphen and their kin. Nothing is trimmed or replaced.
QString without_invisible(const QString& text);

/// The length as the invoicing software counts it: GBK bytes. One character without a GBK code makes every
/// character count two.
int my_len(const QString& text);

/// The longest leading part, in whole characters, whose `my_len` is at most `aim_len`.
QString reduce_str(const QString& text, int aim_len);

/// The text with the digits of other scripts, such as "１３", replaced by ASCII digits.
QString ascii_digits(QString text);

/// Whether the text is not empty and holds nothing but decimal digits, of any script.
bool is_digits(const QString& text);

/// "-1234567.50" as "-1,234,567.50".
QString group_thousands(QString amount);

/// A pattern whose \d, \w and \s know Unicode.
QRegularExpression regex(const QString& pattern, QRegularExpression::PatternOptions options = {});

namespace detail {

/// The text form of one argument of `fill`.
struct FillArgument {
    FillArgument(QString value) : text(std::move(value)) {}
    FillArgument(const char* value) : text(QString::fromUtf8(value)) {}
    FillArgument(std::integral auto value) : text(QString::number(value)) {}
    FillArgument(double value) : text(double_text(value)) {}
    FillArgument(const Decimal& value) : text(value.text()) {}
    FillArgument(const Value& value) : text(value_text(value)) {}

    QString text;
};

QString fill(const QString& form, std::initializer_list<FillArgument> arguments);

} // namespace detail

/// Puts the arguments in place of "{}" (in turn) or "{0}", "{1}"… (by position). What an argument holds is never
/// taken for a placeholder. A double is written as `double_text` does, a Decimal as its `text`.
template <class... Arguments>
QString fill(const QString& form, const Arguments&... arguments)
{
    return detail::fill(form, {detail::FillArgument(arguments)...});
}

} // namespace teskar
