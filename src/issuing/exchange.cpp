#include "issuing/exchange.h"

#include "base/error.h"
#include "base/files.h"
#include "issuing/request_file.h"
#include "issuing/result_file.h"

#include <QFileInfo>

#include <algorithm>
#include <tuple>

namespace teskar {
namespace {

QString file_name(const QString& path)
{
    return path.mid(path.lastIndexOf(QDir::separator()) + 1);
}

QString base_name(const QString& path)
{
    const QString name = file_name(path);
    return name.left(name.lastIndexOf('.'));
}

// An invoice's XML result comes before its text result, which counts as a failure and would take the request away.
void sort_files(QStringList& paths)
{
    const auto key = [](const QString& path) {
        return std::tuple(path.leftRef(path.lastIndexOf(QDir::separator())), path.leftRef(path.lastIndexOf('.')),
                          path.endsWith(u".txt", Qt::CaseInsensitive));
    };
    std::sort(paths.begin(), paths.end(), [&](const QString& a, const QString& b) { return key(a) < key(b); });
}

QStringList list_files(const ProgramFolder& folder, const QString& dir, const QStringList& extensions)
{
    const QString root_dir = folder.path(dir);
    QStringList paths = get_file_list(root_dir, extensions);
    for (QString& path : paths)
        path = QDir::toNativeSeparators(dir + path.mid(root_dir.size()));
    return paths;
}

// The files of document "1234567-1" are named as if they belonged to document "1234567". Where names leave a choice,
// the serial number inside decides.
template <class HoldsSerial>
std::optional<QString> choose_file(const QStringList& candidates, HoldsSerial holds_serial)
{
    if (candidates.isEmpty())
        return std::nullopt;
    const auto own = candidates.size() > 1 ? std::ranges::find_if(candidates, holds_serial) : candidates.end();
    return own == candidates.end() ? candidates.front() : *own;
}

/// A second result of the request, set aside beside the one of the filed invoice, has the serial too: the invoice
/// number tells them apart.
std::optional<QString> find_archived_result(const ProgramFolder& folder, const QString& fpqqlsh,
                                            const QString& invoice_number)
{
    QStringList candidates;
    for (const QString& path : list_results(folder, old_res_dir)) {
        if (file_name(path).startsWith(fpqqlsh + '-'))
            candidates << path;
    }
    return choose_file(candidates, [&](const QString& path) {
        const auto res_data = parse_res_file(folder.path(path));
        return res_data && res_data->fpqqlsh == fpqqlsh &&
               (invoice_number.isEmpty() || res_data->invoice_number == invoice_number);
    });
}

} // namespace

void make_exchange_folders(const ProgramFolder& folder)
{
    for (const char* dir :
         {log_dir, bak_dir, old_bak_dir, res_dir, old_res_dir, invoice_pdf_dir, invoice_pdf_rename_dir}) {
        if (!QFileInfo::exists(folder.path(dir)))
            make_folder(folder.path(dir));
    }
}

void write_log(const ProgramFolder& folder, const QString& log_file, const QString& text, const QDateTime& now)
{
    make_folder(folder.path(log_dir));
    add_log(text, folder.path(exchange_path(log_dir, log_file)), now);
}

QString exchange_path(const QString& dir, const QString& file_name)
{
    return dir + QDir::separator() + file_name;
}

void move_into(const ProgramFolder& folder, const QString& path, const QString& dir)
{
    move_file(folder.path(path), folder.path(exchange_path(dir, file_name(path))));
}

void move_beside(const ProgramFolder& folder, const QString& path, const QString& dir, const QString& mark)
{
    QString target = exchange_path(dir, file_name(path));
    if (QFileInfo::exists(folder.path(target)))
        target = exchange_path(dir, base_name(path) + mark + path.mid(path.lastIndexOf('.')));
    move_file(folder.path(path), folder.path(target));
}

QStringList list_results(const ProgramFolder& folder, const QString& dir)
{
    QStringList paths = list_files(folder, dir, {".xml", ".txt"});
    sort_files(paths);
    return paths;
}

bool is_result_of(const QString& res_file_path, const QString& request_name)
{
    return std::ranges::any_of(ProgramFolder::result_names(request_name),
                               [&](const QString& name) { return res_file_path == exchange_path(res_dir, name); });
}

bool requests_are_waiting(const ProgramFolder& folder)
{
    return !get_file_list(folder.path(bak_dir), {".xml"}).isEmpty();
}

RequestList::RequestList(const ProgramFolder& folder, const QString& dir) : folder_(folder)
{
    for (const QString& path : list_files(folder, dir, {".xml"}))
        paths_by_name_.emplace(file_name(path), path);
}

std::optional<QString> RequestList::find(const QString& fpqqlsh) const
{
    return choose_file(starting_with(fpqqlsh + '-'), [&](const QString& path) {
        const auto request = parse_invoice_xml_file(folder_.path(path));
        return request && request->head("FPQQLSH") == fpqqlsh;
    });
}

std::optional<QString> RequestList::answered_by(const QString& res_file_path) const
{
    const QString suffix = "_开票结果";
    QString wanted = base_name(res_file_path);
    if (wanted.endsWith(suffix))
        wanted.chop(suffix.size());
    if (!wanted.contains('-'))
        return std::nullopt;

    for (const QString& path : starting_with(wanted + '.')) {
        if (base_name(path) == wanted)
            return path;
    }
    return std::nullopt;
}

void RequestList::move(const QString& path, const QString& dir)
{
    move_into(folder_, path, dir);
    const auto [first, last] = paths_by_name_.equal_range(file_name(path));
    const auto entry = std::find_if(first, last, [&](const auto& listed) { return listed.second == path; });
    if (entry != last)
        paths_by_name_.erase(entry);
}

QStringList RequestList::starting_with(const QString& prefix) const
{
    QStringList paths;
    for (auto entry = paths_by_name_.lower_bound(prefix);
         entry != paths_by_name_.end() && entry->first.startsWith(prefix); ++entry)
        paths << entry->second;
    sort_files(paths);
    return paths;
}

void requeue_invoice(const ProgramFolder& folder, const QString& fpqqlsh, const QString& invoice_number,
                     const QString& pdf_path)
{
    if (QFileInfo::exists(folder.path(pdf_path)))
        throw Refusal("下载失败。\n原因：发票pdf文件已存在，不需要下载。\n" + pdf_path);
    if (!list_results(folder, res_dir).isEmpty())
        throw Refusal("下载失败。\n原因：存在未下载的其他发票，\n请先执行“自动下载+发邮件”。");

    make_exchange_folders(folder);
    if (const auto result = find_archived_result(folder, fpqqlsh, invoice_number))
        move_into(folder, *result, res_dir);
    if (const auto request = RequestList(folder, old_bak_dir).find(fpqqlsh))
        move_into(folder, *request, bak_dir);
}

} // namespace teskar
