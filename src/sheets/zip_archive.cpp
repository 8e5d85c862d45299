/*
 * Reads and builds zip archives in memory through libzip. An opened ZipArchive works on the bytes
 * it holds: `locate` turns a name into an index, `stream` checks that entry's size and encryption
 * before unpacking it piece by piece into a callback, and `read` joins those pieces. `zip_bytes`
 * goes the other way: it adds the entries, closes the archive into a memory buffer and reads that
 * buffer back. Libzip counts references to its sources, so the order of keeping, releasing and
 * closing matters in both directions.
 */
#include "sheets/zip_archive.h"

#include "sheets/sheet_source.h"

#include <zip.h>

#include <algorithm>
#include <future>
#include <tuple>

namespace teskar {
namespace {

// Sheets shrink to a tenth or at best a fiftieth; a bomb to a thousandth.
constexpr quint64 max_expansion = 200;
constexpr quint64 always_allowed_size = 8 << 20;
constexpr quint64 max_entry_size = 256 << 20; // a list of some 350,000 lines
constexpr quint64 piece_size = 512 << 10;

// The user waits for the file, and its size hardly matters.
constexpr int compression_level = 2;

using Source = std::unique_ptr<zip_source_t, void (*)(zip_source_t*)>;

// The zero tells libzip not to own or free `data`, so the caller must keep it alive as long as the
// source is in use. A null pointer with size 0 makes an empty buffer that an archive can be
// written to.
Source buffer_source(const char* data, size_t size)
{
    Source source(zip_source_buffer_create(data, size, 0, nullptr), zip_source_free);
    if (!source)
        throw std::bad_alloc();
    return source;
}

/// The archive takes a reference of its own to the source. Null on failure.
zip* open_archive(const Source& source, int flags)
{
    zip* archive = zip_open_from_source(source.get(), flags, nullptr);
    // An opened archive owns the reference it was given, yet the caller's Source will free one
    // too, so a second is added. On failure the ownership has not moved, and an extra reference
    // would leak.
    if (archive)
        zip_source_keep(source.get());
    return archive;
}

void check_packed(bool packed)
{
    if (!packed)
        throw Error("无法生成xlsx文件。");
}

} // namespace

// `archive_` reads straight from the buffer of `bytes_`, so `bytes_` must be declared first, to be
// built before it and destroyed after it, and must not change in between.
ZipArchive::ZipArchive(QByteArray bytes)
    : bytes_(std::move(bytes)),
      archive_(open_archive(buffer_source(bytes_.constData(), bytes_.size()), ZIP_RDONLY), zip_discard)
{
    if (!archive_)
        throw damaged_workbook("无法读取压缩包的目录");
}

QStringList ZipArchive::names() const
{
    QStringList names;
    for (qint64 index = 0; index < zip_get_num_entries(archive_.get(), 0); ++index)
        names.push_back(QString::fromUtf8(zip_get_name(archive_.get(), index, 0)));
    return names;
}

// Negative if neither spelling is found. "xl/workbook.xml" is tried as it stands, then as
// "xl\workbook.xml".
qint64 ZipArchive::locate(const QString& name) const
{
    const auto find = [this](const QString& spelling) {
        return zip_name_locate(archive_.get(), spelling.toUtf8().constData(), ZIP_FL_NOCASE);
    };
    const qint64 index = find(name);
    // Some Windows exporters store their own separator.
    return index >= 0 ? index : find(QString(name).replace('/', '\\'));
}

// `take` gets a view that holds only during the call, as the buffers are reused. It must not use
// this archive itself, because another thread may be unpacking from it at that moment.
void ZipArchive::stream(const QString& name, const std::function<void(std::string_view)>& take) const
{
    const qint64 index = locate(name);
    zip_stat_t entry;
    if (index < 0 || zip_stat_index(archive_.get(), index, 0, &entry) != 0)
        throw damaged_workbook("缺少" + name);
    if (entry.encryption_method != ZIP_EM_NONE)
        throw encrypted_workbook();
    // With 10,000 packed bytes the product is 2,000,000, which is raised to 8 MiB; 100,000 bytes
    // allow 20,000,000; 2,000,000 bytes would allow 400,000,000, which is cut to 256 MiB.
    if (entry.size > std::clamp(max_expansion * bytes_.size(), always_allowed_size, max_entry_size))
        throw Error("excel文件解压后过大，无法读取。");

    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(archive_.get(), index, 0), zip_fclose);
    const auto unpack = [&file](std::string* piece) {
        // An entry that could not be opened reports -1, like a failed read, so the loop below
        // handles both.
        return file ? zip_fread(file.get(), piece->data(), piece->size()) : -1;
    };
    // The extra byte exposes an entry longer than declared: one that claims 10 bytes gets a buffer
    // of 11, and an 11th byte makes `count` exceed `left`. It also keeps the buffer of an empty
    // entry from having size 0, where a read could tell nothing.
    std::string piece(std::min<quint64>(entry.size + 1, piece_size), '\0');
    std::string following = piece;
    quint64 left = entry.size;
    for (qint64 count = unpack(&piece); count != 0; piece.swap(following)) {
        // The declared size is only a claim.
        if (count < 0 || static_cast<quint64>(count) > left)
            throw damaged_workbook("无法解压" + name);
        left -= count;
        // A long sheet is unpacked on another core while it is being parsed.
        auto ahead = std::async(left > 0 ? std::launch::async : std::launch::deferred, unpack, &following);
        // If this throws, the destructor of `ahead` waits for a read already running, so
        // `following` and `file` outlive it. Once `left` is 0 the read is deferred to `get`, since
        // it is only expected to confirm the end.
        take({piece.data(), static_cast<size_t>(count)});
        count = ahead.get();
    }
}

std::string ZipArchive::read(const QString& name) const
{
    std::string content;
    stream(name, [&](std::string_view piece) { content += piece; });
    return content;
}

QByteArray zip_bytes(const std::vector<ZipEntry>& entries)
{
    const Source target = buffer_source(nullptr, 0);
    std::unique_ptr<zip, void (*)(zip*)> archive(open_archive(target, ZIP_TRUNCATE), zip_discard);
    check_packed(archive != nullptr);
    for (const auto& [name, content] : entries) {
        Source source = buffer_source(content.data(), content.size());
        // Libzip reads the content only when the archive is closed, so `entries` must stay
        // unchanged until then. The archive takes over the source only on success, which is why it
        // is released after the check.
        const qint64 index = zip_file_add(archive.get(), name.toUtf8().constData(), source.get(), ZIP_FL_ENC_UTF_8);
        check_packed(index >= 0);
        std::ignore = source.release(); // now the archive's
        check_packed(zip_set_file_compression(archive.get(), index, ZIP_CM_DEFLATE, compression_level) == 0);
    }
    check_packed(zip_close(archive.get()) == 0);
    std::ignore = archive.release(); // closing freed it

    zip_stat_t packed;
    // `target` is still valid after the close because `open_archive` gave the archive a reference
    // of its own.
    check_packed(zip_source_stat(target.get(), &packed) == 0 && zip_source_open(target.get()) == 0);
    QByteArray bytes(static_cast<int>(packed.size), Qt::Uninitialized);
    check_packed(zip_source_read(target.get(), bytes.data(), bytes.size()) == bytes.size());
    return bytes;
}

} // namespace teskar
