#pragma once

#include <QString>

// The labels of pasted details, by their words rather than by the characters they may hold, so that a value can end
// where the next field's label begins.
namespace teskar {

/// A pattern for one label as people write it: a run of the usual label words, which may stand directly one after
/// another or be joined by 、，,和及, as in "地址、电话" and "开户行和账号". It holds no colon.
const QString& label_pattern();

/// The same as pasted: it may begin with a word such as 企业 or 财务 that says whose the field is, and blanks may stand
/// between its words.
const QString& blank_label_pattern();

/// Whether the character parts a value from the label that follows it on its line: white space and the punctuation
/// between fields, as in "名称：甲公司。税号：".
bool is_separator(QChar character);

/// Where the label that ends just before `colon` begins: the longest run of label words as `label_pattern` reads
/// them, with a word such as 公司 in front where a separator stands before that word, as in "209号 公司电话：".
/// `colon` itself where no label word ends there.
int label_start(const QString& text, int colon);

/// The text without the fields that a customer does not keep, such as "邮箱：abc@qq.com" or "户名：甲公司": each such
/// label with its value, up to the next label on its line or to the line's end, and the separators in front of it.
QString without_unkept_fields(const QString& text);

} // namespace teskar
