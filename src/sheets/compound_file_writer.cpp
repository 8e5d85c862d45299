/*
 * Builds the bytes of an OLE compound file in memory with libgsf: first the new workbook stream,
 * then, if an old file is given, a recursive copy of its other streams, its folders and their
 * class ids. Failed writes and closes become an Error through check_written. Folders are closed
 * after their contents, and the root last.
 */
#include "sheets/compound_file_writer.h"

#include "sheets/sheet_source.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <mutex>

namespace teskar {
namespace {

constexpr int max_folder_depth = 16;

struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};

template <typename T>
using Owned = std::unique_ptr<T, Unref>;

const guint8* gsf_bytes(const QByteArray& bytes)
{
    return reinterpret_cast<const guint8*>(bytes.data());
}

void check_written(bool written)
{
    if (!written)
        throw Error("无法生成xls文件。");
}

void write_stream(GsfOutfile* folder, const QString& name, const QByteArray& bytes)
{
    const Owned<GsfOutput> stream(gsf_outfile_new_child(folder, qUtf8Printable(name), false));
    check_written(stream && gsf_output_write(stream.get(), bytes.size(), gsf_bytes(bytes)) &&
                  gsf_output_close(stream.get()));
}

// The root has depth 0, so folders down to level 16 are copied and one at level 17 throws, which
// also bounds the recursion.
void copy_other_entries(const CompoundFile& file, const CompoundFile::Entry& from, GsfOutfile* to, int depth)
{
    if (depth > max_folder_depth)
        throw damaged_workbook("目录的层次过深");
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(to), gsf_bytes(from.class_id));
    // Only the root's own Workbook, in any letter case, is skipped, since the caller has already
    // written its replacement. One inside a folder is ordinary content and is kept.
    for (const CompoundFile::Entry* entry : from.children) {
        if (entry->is_folder) {
            const Owned<GsfOutput> folder(gsf_outfile_new_child(to, qUtf8Printable(entry->name), true));
            check_written(folder != nullptr);
            copy_other_entries(file, *entry, GSF_OUTFILE(folder.get()), depth + 1);
            check_written(gsf_output_close(folder.get()));
        } else if (depth > 0 || entry->name.compare("Workbook", Qt::CaseInsensitive) != 0) {
            write_stream(to, entry->name, file.read(*entry));
        }
    }
}

} // namespace

QByteArray compound_file_with(const QByteArray& workbook_stream, const CompoundFile* old_file)
{
    static std::once_flag started;
    std::call_once(started, gsf_init);

    const Owned<GsfOutput> memory(gsf_output_memory_new());
    const Owned<GsfOutfile> root(gsf_outfile_msole_new(memory.get()));
    write_stream(root.get(), "Workbook", workbook_stream);
    if (old_file)
        copy_other_entries(*old_file, old_file->root(), root.get(), 0);
    // Closing the root completes the container in memory, so the bytes may be fetched only
    // afterwards. The QByteArray then copies them before `memory` is released.
    check_written(gsf_output_close(GSF_OUTPUT(root.get())));
    return {reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()))),
            static_cast<int>(gsf_output_size(memory.get()))};
}

} // namespace teskar
