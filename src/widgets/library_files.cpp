/*
 * Wraps the general file dialogs for the library tabs and checks the picked name afterwards,
 * because a filter does not stop the user from typing another extension.
 */
#include "widgets/library_files.h"

#include "platform/desktop.h"
#include "widgets/file_dialogs.h"

#include <QFileInfo>

namespace teskar {
namespace {

constexpr auto workbook_filter = "Excel Files (*.xls *.xlsx)";

/// Dots at the start of a name begin no extension: ".txt" has none.
bool has_extension(const QString& path, const QString& extension)
{
    const QString name = QFileInfo(path).fileName();
    // The comparison heeds case, so "a.TXT" is not a ".txt". For "..txt" a single dot remains,
    // which is removed, and the answer is no.
    return name.endsWith(extension) && !name.chopped(extension.size()).remove('.').isEmpty();
}

void check_workbook_name(const QString& path)
{
    if (!has_extension(path, ".xls") && !has_extension(path, ".xlsx"))
        throw Refusal("格式错误。");
}

} // namespace

std::optional<CodeListFile> choose_code_list(Host& host, const QString& caption, const QString& refusal)
{
    const auto path =
        choose_file_to_open(host.widget(), caption, desktop_or(host.folder()), "Text Files (*.txt *.xml)");
    // Asked before the extension, so a missing file is dropped silently even if its name would be
    // refused.
    if (!path || !QFileInfo::exists(*path))
        return std::nullopt;
    if (has_extension(*path, ".txt"))
        return CodeListFile{*path, CodeListFile::Format::hangxin};
    if (has_extension(*path, ".xml"))
        return CodeListFile{*path, CodeListFile::Format::baiwang};
    throw Refusal(refusal);
}

std::optional<QString> choose_workbook_to_import(Host& host, const QString& caption)
{
    const auto path = choose_file_to_open(host.widget(), caption, host.folder().root(), workbook_filter);
    if (!path)
        return std::nullopt;
    // Here the name comes first: a missing "a.doc" is refused for its format, not for its absence.
    check_workbook_name(*path);
    if (!QFileInfo::exists(*path))
        throw Refusal("所选文件不存在。");
    return path;
}

std::optional<QString> choose_workbook_to_export(Host& host)
{
    // The dialog completes a bare name, so the check below meets only extensions that the user
    // typed, such as "a.csv".
    const auto path = choose_file_to_save(host.widget(), "请选择存储位置", host.folder().root(), workbook_filter);
    if (path)
        check_workbook_name(*path);
    return path;
}

} // namespace teskar
