#include "fuzzer.h"
#include "sheets/xml_events.h"

#include <cstdlib>
#include <iostream>

namespace teskar {
namespace {

/// Whether a byte outside ASCII stands inside a tag. Our scanner lets any letter begin a name, where expat holds
/// to the letters of XML 1.0.
bool has_wide_markup(std::string_view document)
{
    bool in_tag = false;
    for (const char character : document) {
        in_tag = character == '<' || (in_tag && character != '>');
        if (in_tag && static_cast<unsigned char>(character) >= 0x80)
            return true;
    }
    return false;
}

} // namespace

/// The first byte chooses the size of the pieces in which our scanner is fed; the rest is the document. Whatever
/// expat reports, our scanner must report too.
void fuzz(const QByteArray& input)
{
    if (input.isEmpty())
        return;
    const std::string_view document(input.constData() + 1, input.size() - 1);
    std::vector<size_t> cuts;
    const size_t piece_size = 1 + static_cast<uchar>(input[0]) % 32;
    for (size_t cut = piece_size; cut < document.size(); cut += piece_size)
        cuts.push_back(cut);
    const std::string expected = test::xml_events(document, XmlStream::Reader::expat);
    const std::string found = test::xml_events(document, XmlStream::Reader::fastest, cuts);
    if (found != expected && !(expected == "malformed" && has_wide_markup(document))) {
        std::cerr << "expat: " << expected << "\nours:  " << found << "\n";
        std::abort();
    }
}

} // namespace teskar
