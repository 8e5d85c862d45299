#include "sheets/compound_file.h"

#include "sheets/sheet_source.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <functional>
#include <mutex>

namespace teskar {
namespace {

constexpr int max_folder_depth = 16;

struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};

template <typename T>
using Owned = std::unique_ptr<T, Unref>;

void start_gsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // Damage is reported through Error; the library's own complaints would only litter the terminal.
        const auto levels = GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL);
        for (const char* domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(
                domain, levels, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
}

/// `file` must outlive the result.
Owned<GsfInfile> open_root(const QByteArray& file)
{
    start_gsf();
    const Owned<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(file.data()), file.size(), false));
    Owned<GsfInfile> root(gsf_infile_msole_new(input.get(), nullptr));
    if (!root)
        throw damaged_workbook("无法读取文件的目录");
    return root;
}

/// The index of the entry, or -1. Names in a compound file ignore letter case.
int find_entry(GsfInfile* folder, const char* name)
{
    for (int index = 0, count = gsf_infile_num_children(folder); index < count; ++index) {
        if (qstricmp(gsf_infile_name_by_index(folder, index), name) == 0)
            return index;
    }
    return -1;
}

Owned<GsfInput> open_entry(GsfInfile* folder, int index)
{
    Owned<GsfInput> entry(gsf_infile_child_by_index(folder, index));
    if (!entry)
        throw damaged_workbook("扇区链有误");
    return entry;
}

QByteArray read_stream(GsfInput* stream, const QByteArray& file)
{
    const gsf_off_t size = gsf_input_size(stream);
    if (size < 0 || size > file.size())
        throw damaged_workbook("数据比文件本身还长");
    const auto* bytes = size == 0 ? "" : reinterpret_cast<const char*>(gsf_input_read(stream, size, nullptr));
    if (!bytes)
        throw damaged_workbook("扇区链中断");
    // A stream usually lies in one piece, and then needs no copy.
    const bool in_file = std::less_equal()(file.begin(), bytes) && std::less()(bytes, file.end());
    return in_file ? QByteArray::fromRawData(bytes, static_cast<int>(size)) : QByteArray(bytes, static_cast<int>(size));
}

void check_written(bool written)
{
    if (!written)
        throw Error("无法生成xls文件。");
}

void write_stream(GsfOutfile* folder, const char* name, const QByteArray& bytes)
{
    const Owned<GsfOutput> stream(gsf_outfile_new_child(folder, name, false));
    check_written(stream &&
                  gsf_output_write(stream.get(), bytes.size(), reinterpret_cast<const guint8*>(bytes.data())) &&
                  gsf_output_close(stream.get()));
}

void copy_other_entries(GsfInfile* from, GsfOutfile* to, const QByteArray& file, int depth)
{
    if (depth > max_folder_depth)
        throw damaged_workbook("目录的层次过深");
    guint8 class_id[16];
    if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(from), class_id))
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(to), class_id);

    for (int index = 0, count = gsf_infile_num_children(from); index < count; ++index) {
        const char* name = gsf_infile_name_by_index(from, index);
        if (depth == 0 && qstricmp(name, "Workbook") == 0)
            continue;
        const auto entry = open_entry(from, index);
        if (gsf_infile_num_children(GSF_INFILE(entry.get())) < 0) {
            write_stream(to, name, read_stream(entry.get(), file));
            continue;
        }
        const Owned<GsfOutput> folder(gsf_outfile_new_child(to, name, true));
        check_written(folder != nullptr);
        copy_other_entries(GSF_INFILE(entry.get()), GSF_OUTFILE(folder.get()), file, depth + 1);
        check_written(gsf_output_close(folder.get()));
    }
}

} // namespace

bool is_compound_file(const QByteArray& bytes)
{
    return bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

QByteArray read_workbook_stream(const QByteArray& file)
{
    const auto root = open_root(file);
    for (const char* name : {"Workbook", "Book"}) {
        if (const int index = find_entry(root.get(), name); index >= 0)
            return read_stream(open_entry(root.get(), index).get(), file);
    }
    // An .xlsx file with a password is wrapped in a compound file.
    if (find_entry(root.get(), "EncryptedPackage") >= 0)
        throw encrypted_workbook();
    throw Error("文件中没有excel工作簿：它已损坏，或是其他Office文档。");
}

QByteArray compound_file_with(const QByteArray& workbook_stream, const QByteArray& old_file)
{
    start_gsf();
    const Owned<GsfOutput> memory(gsf_output_memory_new());
    const Owned<GsfOutfile> root(gsf_outfile_msole_new(memory.get()));
    write_stream(root.get(), "Workbook", workbook_stream);
    if (!old_file.isEmpty())
        copy_other_entries(open_root(old_file).get(), root.get(), old_file, 0);
    check_written(gsf_output_close(GSF_OUTPUT(root.get())));
    return {reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()))),
            static_cast<int>(gsf_output_size(memory.get()))};
}

} // namespace teskar
