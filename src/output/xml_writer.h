#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace teskar {

/// Lays out an import file as the invoicing software knows it: GBK, CR LF, one element to a line, a tab for each level
/// (the root has one too), and no self-closing tags. A text with a character that GBK lacks throws Error: the checks
/// before generating refuse such texts, and the invoice must not go out without the character.
///
/// Names and attributes are the program's own texts; they are not escaped, and a name must outlive the writer.
class XmlWriter {
public:
    /// `encoding_name` is the spelling of GBK in the declaration.
    explicit XmlWriter(std::string_view encoding_name);

    /// Starts an element that holds other elements. `attributes` is written as it stands: `class="A" size="2"`.
    void open(std::string_view name, const QString& attributes = {});
    /// Ends the element opened last.
    void close();
    /// Writes an element that holds a text.
    void add_item(std::string_view name, const QString& value = {});

    /// Ends all open elements and returns the file, which closes with a comment naming the program and `soft_qq`.
    QByteArray finish(const QString& soft_qq);

private:
    void indent();
    void append_escaped(std::string_view name, const QString& text);

    std::string bytes_;
    std::vector<std::string_view> open_;
};

} // namespace teskar
