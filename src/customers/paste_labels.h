#pragma once

#include <QString>

// The labels of pasted details, by their words rather than by the characters they may hold, so that a value can end
// where the next field's label begins.
namespace teskar {

/// A pattern for one label as people write it: a run of the usual label words, which may stand directly one after
/// another or be joined by 、，,和及, as in "地址、电话" and "开户行和账号". It holds no colon.
const QString& label_pattern();

/// The same, with blanks that may stand between its words, as pasted.
const QString& blank_label_pattern();

/// A pattern for any one label word, for a look behind: its alternatives have fixed lengths.
const QString& label_words_pattern();

/// Where the label that ends just before `colon` begins: the longest run of label words as `label_pattern` reads
/// them. `colon` itself where no label word ends there.
int label_start(const QString& text, int colon);

} // namespace teskar
