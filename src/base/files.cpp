#include "base/files.h"

#include "base/encoding.h"
#include "base/error.h"
#include "base/gbk.h"
#include "base/text.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace teskar {
namespace {

/// A Qt byte array holds less than twice this.
constexpr qint64 max_file_size = 1 << 30;

std::filesystem::path system_path(const QString& path)
{
    return path.toStdU16String();
}

[[noreturn]] void fail(const char* action, const QString& path, const QString& reason,
                       std::source_location where = std::source_location::current())
{
    throw Error(fill("无法{}“{}”：{}", action, QDir::toNativeSeparators(path), reason), where);
}

void check(const std::error_code& status, const char* action, const QString& path)
{
    if (status)
        fail(action, path, QString::fromStdString(status.message()));
}

/// The reason if the bytes did not all reach the file.
std::optional<QString> try_write(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode)
{
    QFile file(path);
    if (file.open(mode | QIODevice::Unbuffered) && file.write(bytes) == bytes.size()) {
        file.close();
        if (file.error() == QFile::NoError)
            return std::nullopt;
    }
    return file.errorString();
}

/// Touching fresh memory page by page takes a third of the time of reading a big workbook. Where the system takes the
/// hint, it hands out large pages; whether it does changes nothing else.
void prefer_large_pages([[maybe_unused]] QByteArray& buffer)
{
#ifdef MADV_HUGEPAGE
    constexpr std::size_t large_page = 2 << 20;
    void* start = buffer.data();
    auto size = static_cast<std::size_t>(buffer.size());
    if (std::align(large_page, large_page, start, size))
        madvise(start, size - size % large_page, MADV_HUGEPAGE);
#endif
}

QByteArray read_to_end(QFile& file)
{
    if (file.size() > max_file_size)
        fail("读取文件", file.fileName(), "文件太大");
    QByteArray bytes(static_cast<int>(file.size()), Qt::Uninitialized);
    prefer_large_pages(bytes);
    bytes.truncate(static_cast<int>(std::max<qint64>(file.read(bytes.data(), bytes.size()), 0)));
    // The file may have grown meanwhile.
    if (file.error() == QFile::NoError && !file.atEnd())
        bytes += file.readAll();
    return bytes;
}

enum class Sync { no, yes };

#ifdef _WIN32

std::wstring native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

/// Returns once the system has put what it holds of the file on the disk.
void flush_file(const QString& path)
{
    const HANDLE file = CreateFileW(native(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool flushed = file != INVALID_HANDLE_VALUE && FlushFileBuffers(file);
    const DWORD reason = GetLastError();
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!flushed)
        fail("写入文件", path, system_reason(reason));
}

/// The reason if `from` could not take the name `to`. With Sync::yes it returns once the new name is on the disk.
std::optional<QString> rename_over(const QString& from, const QString& to, Sync sync)
{
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (sync == Sync::yes ? MOVEFILE_WRITE_THROUGH : 0);
    if (MoveFileExW(native(from).c_str(), native(to).c_str(), flags))
        return std::nullopt;
    return system_reason(GetLastError());
}

#else

/// Returns once the system has put what it holds of the file or folder on the disk.
void flush_file(const QString& path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = descriptor >= 0 && ::fsync(descriptor) == 0;
    const int reason = errno;
    if (descriptor >= 0)
        ::close(descriptor);
    if (!synced)
        fail("写入文件", path, system_reason(reason));
}

/// The reason if `from` could not take the name `to`. With Sync::yes it returns once the new name is on the disk:
/// that takes a flush of the folder.
std::optional<QString> rename_over(const QString& from, const QString& to, Sync sync)
{
    std::error_code status;
    std::filesystem::rename(system_path(from), system_path(to), status);
    if (status)
        return QString::fromStdString(status.message());
    if (sync == Sync::yes)
        flush_file(QFileInfo(to).absolutePath());
    return std::nullopt;
}

#endif

/// Writes `temporary` and renames it to `path`. With Sync::yes the file is on the disk before the rename, and its new
/// name after it.
void write_then_rename(const QString& path, const QByteArray& bytes, const QString& temporary, Sync sync)
{
    auto reason = try_write(temporary, bytes, QIODevice::WriteOnly);
    if (!reason) {
        if (sync == Sync::yes)
            flush_file(temporary);
        reason = rename_over(temporary, path, sync);
        if (!reason)
            return;
    }
    QFile::remove(temporary);
    fail("写入文件", path, *reason);
}

QString as_line(const QString& text)
{
    return QString(text + '\n').replace('\n', "\r\n");
}

QString extension_of(const QString& name)
{
    const int dot = name.lastIndexOf('.');
    const bool has_stem = dot > 0 && name.leftRef(dot).count('.') < dot;
    return has_stem ? name.mid(dot).toLower() : QString();
}

} // namespace

QString system_reason(unsigned long code)
{
#ifdef _WIN32
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const QString reason = QString::fromWCharArray(text, static_cast<int>(length)).trimmed();
    LocalFree(text);
#else
    const QString reason = QString::fromLocal8Bit(std::strerror(static_cast<int>(code)));
#endif
    return reason.isEmpty() ? fill("错误代码 {}", code) : reason;
}

QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    QByteArray bytes = file.open(QIODevice::ReadOnly) ? read_to_end(file) : QByteArray();
    if (file.error() != QFile::NoError)
        fail("读取文件", path, file.errorString());
    return bytes;
}

void replace_file(const QString& path, const QByteArray& bytes)
{
    replace_file(path, bytes, path + ".part");
}

void replace_file(const QString& path, const QByteArray& bytes, const QString& temporary)
{
    write_then_rename(path, bytes, temporary, Sync::no);
}

void write_file(const QString& text, const QString& path)
{
    replace_file(path, encode_gbk(as_line(text)));
}

void add_log(const QString& text, const QString& path, const QDateTime& now)
{
    const QString line = as_line(now.toString("yyyy-MM-dd HH:mm:ss ") + text);
    if (const auto reason = try_write(path, line.toUtf8(), QIODevice::Append))
        fail("写入文件", path, *reason);
}

void make_folder(const QString& path)
{
    std::error_code status;
    std::filesystem::create_directories(system_path(path), status);
    check(status, "创建文件夹", path);
}

void move_file(const QString& from, const QString& to)
{
    std::error_code status;
    std::filesystem::rename(system_path(from), system_path(to), status);
    check(status, "移动文件", from);
}

void move_new_file(const QString& from, const QString& to)
{
    refuse_to_replace(from, to);
    move_file(from, to);
}

void refuse_to_replace(const QString& from, const QString& to)
{
    if (const QFileInfo target(to); target.exists() || target.isSymLink())
        fail("移动文件", from, fill("“{}”已存在", QDir::toNativeSeparators(to)));
}

void write_durably(const QString& path, const QByteArray& bytes)
{
    write_then_rename(path, bytes, path + ".part", Sync::yes);
}

void remove_file(const QString& path)
{
    if (QFile file(path); !file.remove() && file.exists())
        fail("删除文件", path, file.errorString());
}

QStringList get_file_list(const QString& root_dir, const QStringList& ext_list)
{
    QStringList files;
    QStringList folders;
    for (QDirIterator entry(root_dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); entry.hasNext();) {
        const QString path = entry.next();
        if (!entry.fileInfo().isDir()) {
            if (ext_list.contains(extension_of(entry.fileName())))
                files << path;
        } else if (!entry.fileInfo().isSymLink()) {
            folders << path;
        }
    }
    for (const QString& folder : folders)
        files += get_file_list(folder, ext_list);
    return files;
}

QString get_legal_filename(const QString& filename)
{
    static const QString not_text = "\\/:*?\"<>|→";
    QString legal;
    for (const QChar character : filename)
        if (character.unicode() >= 0x20 && !not_text.contains(character))
            legal += character;
    return legal;
}

QString get_invoice_filename(const QString& invoice_code, const QString& invoice_number, const QString& buyer_name)
{
    return get_legal_filename(fill("{}_{}_{}.pdf", invoice_code, invoice_number, buyer_name));
}

} // namespace teskar
