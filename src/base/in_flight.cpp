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
constexpr auto recorded_key = "recorded";
constexpr auto taken_by_software_key = "taken_by_software";
constexpr auto not_taken_by_software_key = "not_taken_by_software";
constexpr auto user_asked_key = "user_asked";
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

/// The word that stands for the form in the record.
QString form_key(ResultForm form)
{
    return form == ResultForm::xml ? "xml" : "txt";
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

/// A time on a line of its key, the first time that the key comes.
bool read_time(const QStringList& fields, const char* key, std::optional<QDateTime>& time)
{
    if (fields[0] != key || fields.size() != 2 || !number(fields[1]) || time)
        return false;
    time = QDateTime::fromMSecsSinceEpoch(*number(fields[1]));
    return true;
}

/// Whether the line is one of the marks that the batch adds to the name and the results, and then keeps what it says.
bool read_mark(const QStringList& fields, HandedOver& request)
{
    if (read_time(fields, taken_back_key, request.taken_back) || read_time(fields, recorded_key, request.recorded))
        return true;
    if ((fields[0] == taken_by_software_key || fields[0] == not_taken_by_software_key) && fields.size() == 1 &&
        !request.taken_by_software) {
        request.taken_by_software = fields[0] == taken_by_software_key;
        return true;
    }
    if (fields[0] == user_asked_key && fields.size() == 1 && !request.user_asked) {
        request.user_asked = true;
        return true;
    }
    return false;
}

/// Nothing if the text is no record. A record of the older form that does not say when it was written was written at
/// `written`, the time of its file.
std::optional<HandedOver> parse(const QString& text, const QDateTime& written)
{
    QStringList lines = text.trimmed().split('\n');
    HandedOver request{lines.takeFirst().trimmed(), std::nullopt, std::nullopt};
    if (!reads_back(request.name))
        return std::nullopt;

    std::optional<FileState> results[std::size(result_forms)];
    for (const QString& line : lines) {
        const QStringList fields = line.trimmed().split(' ', Qt::SkipEmptyParts);
        if (fields.isEmpty() || read_mark(fields, request))
            continue;
        const auto form = std::ranges::find(result_forms, fields[0], form_key);
        if (form == std::end(result_forms))
            return std::nullopt;
        auto& result = results[form - std::begin(result_forms)];
        if (result)
            return std::nullopt;
        result = parse_state(fields);
        if (!result)
            return std::nullopt;
    }
    const auto kept = std::ranges::count_if(results, [](const auto& result) { return result.has_value(); });
    if (kept == std::ssize(results)) {
        request.results.emplace();
        for (const ResultForm form : result_forms)
            (*request.results)[form] = *results[int(form)];
    } else if (kept != 0) {
        // A record of the older form may have been taken back since, and then keeps the time of that alone.
        return std::nullopt;
    }
    if (request.results)
        request.recorded.reset();
    else if (!request.recorded)
        request.recorded = written;
    return request;
}

QByteArray digest_of(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

/// The time is read after the bytes, so that a write in between never leaves new bytes under an older time.
FileState state_of(const QString& path, const QByteArray& bytes)
{
    return {bytes.size(), QFileInfo(path).lastModified().toMSecsSinceEpoch(), digest_of(bytes)};
}

/// Whether the bytes are what the file held then, with more written after it.
bool grown_from(const FileState& then, const QByteArray& bytes)
{
    return then.size && bytes.size() > *then.size && digest_of(bytes.left(*then.size)) == then.digest;
}

} // namespace

FileState FileState::of(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    const QByteArray bytes = read_bytes(path);
    return state_of(path, bytes);
}

QString result_path(const ProgramFolder& folder, const QString& request_name, ResultForm form)
{
    return folder.result_dir() + '/' + ProgramFolder::result_names(request_name)[int(form)];
}

ResultStates ResultStates::of(const ProgramFolder& folder, const QString& request_name)
{
    return {FileState::of(result_path(folder, request_name, ResultForm::xml)),
            FileState::of(result_path(folder, request_name, ResultForm::text))};
}

std::optional<ResultChange> HandedOver::change(const ProgramFolder& folder, ResultForm form) const
{
    const QString path = result_path(folder, name, form);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QByteArray bytes = read_bytes(path);
    // A record of the older form keeps nothing of what the results held at the hand-over: one that is older than the
    // record answers an earlier hand-over, and may be a refusal of a request that the software has issued since.
    if (!results)
        return recorded && QFileInfo(path).lastModified() < *recorded ? std::nullopt
                                                                      : std::optional(ResultChange{std::move(bytes)});
    const FileState& then = (*results)[form];
    if (state_of(path, bytes) == then)
        return std::nullopt;
    const qsizetype kept = grown_from(then, bytes) ? *then.size : 0;
    return ResultChange{std::move(bytes), kept};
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
                request = parse(*text, record.lastModified());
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
    HandedOver request{name, ResultStates::of(folder_, name), std::nullopt};
    write(request);
    return request;
}

void InFlight::take_back(HandedOver& request, const QDateTime& when, bool taken_by_software)
{
    request.taken_back = when;
    request.taken_by_software = taken_by_software;
    write(request);
}

void InFlight::write(const HandedOver& request)
{
    QStringList lines{request.name};
    if (request.results) {
        for (const ResultForm form : result_forms)
            lines << state_line(form_key(form), (*request.results)[form]);
    }
    // Written anew, a record of the older form must not seem younger than the results that it has seen.
    if (!request.results && request.recorded)
        lines << fill("{} {}", recorded_key, request.recorded->toMSecsSinceEpoch());
    if (request.taken_back)
        lines << fill("{} {}", taken_back_key, request.taken_back->toMSecsSinceEpoch());
    // Said either way once it is taken back, since a record without the line counts as possibly taken.
    if (request.taken_back && request.taken_by_software)
        lines << (*request.taken_by_software ? taken_by_software_key : not_taken_by_software_key);
    if (request.user_asked)
        lines << user_asked_key;
    write_durably(path_, (lines.join('\n') + '\n').toUtf8());
}

void InFlight::ask_user(const HandedOver& asked)
{
    if (auto request = read(); request && *request == asked && !request->user_asked) {
        request->user_asked = true;
        write(*request);
    }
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
