/*
 * Keeps the queue as a plain folder that is listed afresh on each call, so no state can drift from
 * the disk. Filling it clears out leftovers first and then moves requests in, while the name in
 * the in-flight record is passed over in both steps. Whatever picks the next request relies on the
 * sorted listing.
 */
#include "batch/queue.h"

#include "base/error.h"
#include "base/files.h"
#include "base/in_flight.h"
#include "base/text.h"

#include <QDirIterator>

#include <algorithm>
#include <utility>
#include <vector>

namespace teskar {
namespace {

bool is_request(const QString& name)
{
    return name.endsWith(".xml");
}

void empty_queue(const QString& queue, const std::optional<QString>& in_hand)
{
    // Listed outside the try, so a folder that cannot be read stays an Error and does not become
    // the Refusal below.
    const QStringList names = entry_names(queue);
    try {
        for (const QString& name : names)
            if (name != in_hand)
                remove_file(queue + '/' + name);
    } catch (const Error&) {
        throw Refusal("移动失败。\n请先手动删除“单张发票导入”中的所有文件，再点击“移动文件”。");
    }
}

} // namespace

QString file_pool(const ProgramFolder& folder)
{
    return folder.path("单张发票导入");
}

QStringList entry_names(const QString& directory)
{
    if (const QFileInfo info(directory); !info.isDir() || !info.isReadable())
        throw Error(fill("无法读取文件夹“{}”。", QDir::toNativeSeparators(directory)));

    // The order decides the invoice numbers, so it must not depend on the disk. NTFS compares names in upper case.
    std::vector<std::pair<QString, QString>> keyed;
    for (QDirIterator entry(directory, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
         entry.hasNext();) {
        entry.next();
        // The upper-case key sorts "a.xml" before "B.xml"; the real name breaks ties. Digits
        // compare as characters, so "10.xml" precedes "2.xml".
        keyed.emplace_back(entry.fileName().toUpper(), entry.fileName());
    }
    std::sort(keyed.begin(), keyed.end());

    QStringList names;
    for (const auto& [key, name] : keyed)
        names << name;
    return names;
}

void make_batch_folders(const ProgramFolder& folder)
{
    for (const QString& path : {file_pool(folder), folder.import_dir(), folder.backup_dir(), folder.result_dir()})
        make_folder(path);
}

std::optional<QString> get_next_file_path(const ProgramFolder& folder)
{
    const QString queue = file_pool(folder);
    for (const QString& name : entry_names(queue))
        if (is_request(name))
            return queue + '/' + name;
    return std::nullopt;
}

std::optional<QString> fill_queue(const ProgramFolder& folder)
{
    // Read before anything is deleted, so a failure here leaves both folders untouched.
    const auto in_hand = InFlight(folder).name();
    const QString queue = file_pool(folder);
    make_folder(queue);
    make_folder(folder.import_dir());
    empty_queue(queue, in_hand);
    // The listing is complete before the first move, so moving files cannot disturb the loop.
    for (const QString& name : entry_names(folder.import_dir()))
        if (is_request(name) && name != in_hand)
            move_new_file(folder.import_dir() + '/' + name, queue + '/' + name);
    if (in_hand)
        for (const QString& holder : {queue, folder.import_dir()})
            if (QFileInfo::exists(holder + '/' + *in_hand))
                return holder + '/' + *in_hand;
    return std::nullopt;
}

} // namespace teskar
