#include "sheets/xml_stream.h"

#include "sheets/sheet_source.h"

#include <expat.h>

#include <exception>

namespace teskar {
namespace {

// The parser keeps every open element and an unfinished tag in memory.
constexpr int max_depth = 100;
constexpr size_t max_tag_size = 4 << 20;

class Parser {
public:
    Parser(const QString& name, XmlHandler& handler) : name_(name), handler_(handler)
    {
        if (!expat_)
            throw std::bad_alloc();
        XML_SetUserData(expat_.get(), this);
        XML_SetElementHandler(expat_.get(), on_start, on_end);
        XML_SetCharacterDataHandler(expat_.get(), on_text);
        XML_SetStartDoctypeDeclHandler(expat_.get(), on_doctype);
    }

    void feed(std::string_view piece, bool last)
    {
        bytes_without_event_ += piece.size();
        const auto status = XML_Parse(expat_.get(), piece.data(), static_cast<int>(piece.size()), last);
        if (failure_)
            std::rethrow_exception(failure_);
        if (status != XML_STATUS_OK || bytes_without_event_ > max_tag_size)
            throw malformed();
    }

private:
    Error malformed() const { return damaged_workbook(name_ + "的XML格式有误"); }

    /// An exception must not pass through the C library, so it is kept until that returns.
    template <typename Action>
    static void relay(void* self, Action action)
    {
        Parser& parser = *static_cast<Parser*>(self);
        if (parser.failure_)
            return;
        parser.bytes_without_event_ = 0;
        try {
            action(parser);
        } catch (...) {
            parser.failure_ = std::current_exception();
            XML_StopParser(parser.expat_.get(), false);
        }
    }

    static void on_start(void* self, const char* name, const char** attributes)
    {
        relay(self, [&](Parser& parser) {
            if (++parser.depth_ > max_depth)
                throw parser.malformed();
            parser.handler_.start(local_name(name), XmlAttributes(attributes));
        });
    }

    static void on_end(void* self, const char* name)
    {
        relay(self, [&](Parser& parser) {
            --parser.depth_;
            parser.handler_.end(local_name(name));
        });
    }

    static void on_text(void* self, const char* text, int size)
    {
        relay(self, [&](Parser& parser) { parser.handler_.text({text, static_cast<size_t>(size)}); });
    }

    // The format forbids document types, whose entities could expand without bound.
    static void on_doctype(void* self, const char*, const char*, const char*, int)
    {
        relay(self, [](Parser& parser) { throw parser.malformed(); });
    }

    QString name_;
    XmlHandler& handler_;
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> expat_{XML_ParserCreate(nullptr), XML_ParserFree};
    std::exception_ptr failure_;
    size_t bytes_without_event_ = 0;
    int depth_ = 0;
};

} // namespace

void parse_xml(const ZipArchive& archive, const QString& name, XmlHandler& handler)
{
    Parser parser(name, handler);
    archive.stream(name, [&](std::string_view piece) { parser.feed(piece, false); });
    parser.feed({}, true);
}

} // namespace teskar
