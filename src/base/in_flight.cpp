#include "base/in_flight.h"

#include "base/encoding.h"
#include "base/error.h"
#include "base/files.h"
#include "base/text.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace teskar {
namespace {

constexpr auto taken_back_key = "taken_back";
constexpr auto absent = "absent";
constexpr int longest_quote = 60;

/// The record is read without the blanks and the byte order mark that an editor may put around the name.
bool has_blanks_around(const QString& name)
{
    return name != name.trimmed() || name.startsWith(QChar(0xfeff));
}

/// Whether `InFlight::name` gives the name back as it was written: a plain file name, without a folder in it, without
/// blanks or a byte order mark around it, and without what UTF-8 cannot carry.
bool reads_back(const QString& name)
{
    if (name.isEmpty() || name == "." || name == ".." || has_blanks_around(name))
        return false;
    if (QString::fromUtf8(name.toUtf8()) != name)
        return false;
    return std::ranges::none_of(name,
                                [](QChar c) { return c == '/' || c == '\\' || c.category() == QChar::Other_Control; });
}

QString cut_short(const QString& shown)
{
    return shown.size() > longest_quote ? shown.left(longest_quote) + "…" : shown;
}

/// The text with what cannot be seen written as escapes, and cut short.
QString visible(const QString& text)
{
    QString shown;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c.isSurrogate())
            shown += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
        else
            shown += c;
    }
    return cut_short(shown);
}

/// The bytes of a record as the user may read them: as text where they are UTF-8, or else byte by byte.
QString quoted(const QByteArray& bytes)
{
    if (const auto text = decode_utf8(bytes))
        return visible(*text);
    QString shown;
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        shown += code >= 0x20 && code < 0x7f ? QString(QChar(code)) : QString("\\x%1").arg(code, 2, 16, QChar('0'));
    }
    return cut_short(shown);
}

QString form_key(const QString& result_name)
{
    return QFileInfo(result_name).suffix();
}

QString state_line(const QString& key, const FileState& state)
{
    if (!state.size)
        return fill("{} {}", key, absent);
    return fill("{} {} {} {}", key, *state.size, state.modified_ms, QString::fromLatin1(state.digest));
}

/// A time may lie before 1970, as a file's may.
std::optional<qint64> number(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<FileState> parse_state(const QStringList& fields)
{
    if (fields.size() == 2 && fields[1] == absent)
        return FileState{};
    if (fields.size() != 4)
        return std::nullopt;
    const auto size = number(fields[1]);
    const auto modified = number(fields[2]);
    static const QRegularExpression hex("^[0-9a-f]{64}$");
    if (!size || *size < 0 || !modified || !hex.match(fields[3]).hasMatch())
        return std::nullopt;
    return FileState{size, *modified, fields[3].toLatin1()};
}

/// Nothing if the text is no record.
std::optional<HandedOver> parse(const QString& text)
{
    QStringList lines = text.trimmed().split('\n');
    HandedOver request{lines.takeFirst().trimmed(), std::nullopt, std::nullopt};
    if (!reads_back(request.name))
        return std::nullopt;

    const QStringList forms = ProgramFolder::result_names(request.name);
    std::vector<std::optional<FileState>> results(forms.size());
    for (const QString& line : lines) {
        const QStringList fields = line.trimmed().split(' ', Qt::SkipEmptyParts);
        if (fields.isEmpty())
            continue;
        if (fields[0] == taken_back_key && fields.size() == 2 && number(fields[1]) && !request.taken_back) {
            request.taken_back = QDateTime::fromMSecsSinceEpoch(*number(fields[1]));
            continue;
        }
        const auto form = std::ranges::find_if(forms, [&](const QString& name) { return form_key(name) == fields[0]; });
        if (form == forms.end())
            return std::nullopt;
        auto& result = results[form - forms.begin()];
        if (result || !(result = parse_state(fields)))
            return std::nullopt;
    }
    const auto kept = std::ranges::count_if(results, [](const auto& result) { return result.has_value(); });
    if (kept == qsizetype(results.size())) {
        request.results.emplace();
        for (const auto& result : results)
            request.results->push_back(*result);
    } else if (kept != 0 || request.taken_back) {
        return std::nullopt;
    }
    return request;
}

/// What each result file of the request holds now, in the order of `result_names`.
std::vector<FileState> result_states(const ProgramFolder& folder, const QString& name)
{
    std::vector<FileState> states;
    for (const QString& result_name : ProgramFolder::result_names(name))
        states.push_back(FileState::of(folder.result_dir() + '/' + result_name));
    return states;
}

} // namespace

FileState FileState::of(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    const QByteArray bytes = read_bytes(path);
    return {bytes.size(), info.lastModified().toMSecsSinceEpoch(),
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()};
}

std::optional<HandedOver> InFlight::read() const
{
    const QFileInfo record(path_);
    if (!record.exists() && !record.isSymLink())
        return std::nullopt;

    std::optional<QByteArray> bytes;
    std::optional<HandedOver> request;
    try {
        if (record.isFile()) {
            bytes = read_bytes(path_);
            // As an editor may have saved it by hand.
            const QByteArray content = bytes->startsWith("\xef\xbb\xbf") ? bytes->mid(3) : *bytes;
            if (const auto text = decode_utf8(content))
                request = parse(*text);
        }
    } catch (const Error&) {
        // Unreadable: no better than a record that names nothing.
    }
    if (!request)
        throw Refusal(
            fill("程序文件夹中的{0}记录着上次交给开票软件、尚未判断结果的xml，但无法读取或内容不是文件名{1}。\n"
                 "请在开票软件中查看这个xml（在“导入文件”、“单张发票导入”或“备份文件”中）是否已经开具："
                 "未开具的，请移回“单张发票导入”；已开具的，请移至“备份文件”，自动下载才能找到它。"
                 "然后删除{0}，再重新操作。",
                 file_name, bytes ? fill("（其内容为“{}”）", quoted(*bytes)) : QString()));
    return request;
}

std::optional<QString> InFlight::name() const
{
    const auto request = read();
    return request ? std::optional(request->name) : std::nullopt;
}

HandedOver InFlight::hand_over(const QString& name)
{
    if (!reads_back(name)) {
        // The record would give back another name, or none.
        if (has_blanks_around(name))
            throw Error(fill("无法导入“{}”：文件名的前后不能有空白，请改名后再导入。", visible(name)));
        throw Error(fill("无法导入“{}”：文件名中有无法记录的字符，请改名后再导入。", visible(name)));
    }
    if (const auto unjudged = this->name())
        throw Error(fill("无法导入“{}”：{}还记着尚未判断结果的“{}”。", name, file_name, *unjudged));
    HandedOver request{name, result_states(folder_, name), std::nullopt};
    write(request);
    return request;
}

void InFlight::take_back(HandedOver& request, const QDateTime& when)
{
    request.taken_back = when;
    write(request);
}

void InFlight::write(const HandedOver& request)
{
    QStringList lines{request.name};
    if (request.results) {
        const QStringList forms = ProgramFolder::result_names(request.name);
        for (std::size_t form = 0; form < request.results->size(); ++form)
            lines << state_line(form_key(forms[int(form)]), (*request.results)[form]);
    }
    if (request.taken_back)
        lines << fill("{} {}", taken_back_key, request.taken_back->toMSecsSinceEpoch());
    write_durably(path_, (lines.join('\n') + '\n').toUtf8());
}

void InFlight::settle()
{
    remove_file(path_);
}

QString kept_request_text(const QString& name)
{
    return fill("{}是批量导入已交给开票软件、尚未判断结果的xml，已保留，下次在批量导入中点击“开始”时处理。", name);
}

} // namespace teskar
