#pragma once

#include "customers/customer.h"

#include <vector>

// The patterns for pasted details, each of which needs a Chinese name and then a tax number of 18 characters.
// The first that fits decides. The text must hold no blanks, and characters that GBK lacks only as stand-ins; the
// values come uncleaned.
namespace teskar {

/// The text with a private-use stand-in for each character that GBK lacks, white space aside. The patterns know only
/// the characters of GBK, and would end a name at any other; through its stand-in such a character stays in the name,
/// to be judged there. A Han character, the rare one of a name, may stand anywhere in a name; any other, such as an
/// emoji or a bullet, only between its characters, so that a bullet before a value is passed over.
class StandIns {
public:
    /// Throws Error for a text with more than 4,096 such Han characters or 2,304 others, far beyond a paste.
    explicit StandIns(const QString& text);

    const QString& text() const { return text_; }

    /// The value with the characters that its stand-ins stand for.
    QString restored(const QString& value) const;

private:
    QString text_;
    std::vector<char32_t> han_;
    std::vector<char32_t> others_;
};

/// For values that follow colons: by their labels if those are known, else by their order.
std::optional<Customer> match_labelled(const QString& text);

/// For bare values in the usual order, set apart by line ends or tabs.
std::optional<Customer> match_positional(const QString& text);

} // namespace teskar
