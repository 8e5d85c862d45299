#include "output/import_files.h"

#include "base/error.h"
#include "base/files.h"
#include "base/in_flight.h"
#include "base/text.h"
#include "invoice/document_sums.h"
#include "invoice/special_levies.h"
#include "output/electronic_xml.h"
#include "output/old_files.h"
#include "output/paper_xml.h"
#include "storage/database.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <future>
#include <iterator>
#include <system_error>
#include <thread>
#include <type_traits>

namespace teskar {

namespace {

QString history_dir(const ProgramFolder& folder, const Settings& settings)
{
    return settings.kplx == InvoiceType::electronic ? folder.path("历史单张电子发票数据") : folder.history_dir();
}

/// The paths in the import folder and below it that end in ".xml", in lower case only.
QStringList waiting_files(const ProgramFolder& folder)
{
    QStringList paths;
    for (const QString& path : get_file_list(folder.import_dir(), {".xml"}))
        if (path.endsWith(".xml"))
            paths << path;
    return paths;
}

/// The file is put together outside `directory`: whatever lies in the import folder may be taken and issued. Should the
/// program be killed meanwhile, the next file written uses the leftover up.
void write_into(const QString& directory, const ImportFile& file, const ProgramFolder& folder)
{
    replace_file(directory + '/' + file.name, file.bytes, folder.import_dir() + ".part");
}

/// Makes something of each document, from its own lines alone, with the documents shared out among the processor's
/// cores. Returns what was made in the order of the documents; if some cannot be made, throws what the first of them
/// threw, as one after the other would.
template <typename Make>
auto make_each(std::span<const MainRow> lines, const Make& make)
{
    using Made = std::invoke_result_t<const Make&, DocumentLines>;
    const std::vector<DocumentLines> documents = documents_of(lines);
    constexpr std::size_t fewest_in_a_share = 256;
    const std::size_t shares = std::clamp<std::size_t>(
        std::min<std::size_t>(std::thread::hardware_concurrency(), documents.size() / fewest_in_a_share), 1, 8);
    const std::size_t share = (documents.size() + shares - 1) / shares;
    const auto make_share = [&](std::size_t first) {
        std::vector<Made> made;
        for (std::size_t document = first; document < std::min(first + share, documents.size()); ++document)
            made.push_back(make(documents[document]));
        return made;
    };
    // Each share's thread is waited for before `documents` goes, also when one of them throws. A share for which the
    // system has no thread is made here, in its turn.
    std::vector<std::future<std::vector<Made>>> others;
    for (std::size_t first = share; first < documents.size(); first += share) {
        try {
            others.push_back(std::async(std::launch::async, make_share, first));
        } catch (const std::system_error&) {
            others.push_back(std::async(std::launch::deferred, make_share, first));
        }
    }
    std::vector<Made> all = make_share(0);
    for (std::future<std::vector<Made>>& other : others)
        std::ranges::move(other.get(), std::back_inserter(all));
    return all;
}

std::vector<ImportFile> write_paper_files(const ProgramFolder& folder, std::span<const MainRow> lines,
                                          const XmlRun& run)
{
    // All are made before the first is written, so that one that cannot be made leaves the folder as it is.
    const std::vector<ImportFile> files =
        make_each(lines, [&](DocumentLines document) { return gen_single_xml(document, run); });
    for (const ImportFile& file : files)
        write_into(folder.import_dir(), file, folder);
    return files;
}

/// Returns the ids of the new rows.
std::vector<qint64> enter_requests(Database& db, const std::vector<ElectronicRequest>& requests)
{
    std::vector<qint64> ids;
    Transaction transaction(db);
    Statement insert = db.query("INSERT INTO invoice (fpqqlsh,hash,email,buyer_name,buyer_tax_number,seller_name,"
                                "seller_tax_number,hjje,hjse,jshj) VALUES(?,?,?,?,?,?,?,?,?,?)");
    for (const auto& [file, row] : requests) {
        insert
            .with(row.fpqqlsh, row.hash, row.email, row.buyer_name, row.buyer_tax_number, row.seller_name,
                  row.seller_tax_number, row.hjje, row.hjse, row.jshj)
            .run();
        ids.push_back(db.last_insert_id());
    }
    transaction.commit();
    return ids;
}

void withdraw_requests(Database& db, qint64 first_id, qint64 last_id)
{
    try {
        db.run("DELETE FROM invoice WHERE id BETWEEN ? AND ?", first_id, last_id);
    } catch (const Error&) {
        // The user must hear of the file that failed. A row without a file is only a request that is never issued.
    }
}

std::vector<ImportFile> write_electronic_files(const ProgramFolder& folder, std::span<const MainRow> lines,
                                               const XmlRun& run, const QString& fingerprint_text)
{
    const std::vector<ElectronicRequest> requests =
        make_each(lines, [&](DocumentLines document) { return gen_single_dz_xml(document, run, fingerprint_text); });

    Database db(folder.database());
    const std::vector<qint64> ids = enter_requests(db, requests);
    std::vector<ImportFile> files;
    try {
        for (const ElectronicRequest& request : requests) {
            write_into(folder.import_dir(), request.file, folder);
            files.push_back(request.file);
        }
    } catch (const Error&) {
        withdraw_requests(db, ids[files.size()], ids.back());
        throw;
    }
    return files;
}

void copy_to_history(const ProgramFolder& folder, const std::vector<ImportFile>& written, const QString& history)
{
    // From memory, because the invoicing software may already have taken a file out of the import folder.
    QSet<QString> copied;
    for (const ImportFile& file : written) {
        write_into(history, file, folder);
        copied.insert(file.name);
    }
    for (const QString& path : waiting_files(folder))
        if (const QString name = QFileInfo(path).fileName(); !copied.contains(name))
            write_into(history, {name, read_bytes(path)}, folder);
}

} // namespace

std::optional<QString> prepare_import_folder(const ProgramFolder& folder, const Settings& settings)
{
    const auto in_hand = InFlight(folder).name();
    const QString kept = in_hand ? folder.import_dir() + '/' + *in_hand : QString();
    make_folder(folder.import_dir());
    make_folder(history_dir(folder, settings));
    for (const QString& path : waiting_files(folder))
        if (path != kept)
            remove_old_file(path, "生成失败。\n原因：“导入文件”中的xml文件被占用。\n解决：请关闭相关文件后重试。");
    return QFileInfo(kept).isFile() ? in_hand : std::nullopt;
}

void check_single_line_rules(std::span<const MainRow> lines)
{
    if (std::ranges::none_of(lines, [](const MainRow& line) { return line.xh > 1; }))
        return;
    if (has_positive_deduction(lines))
        throw Refusal("差额征税发票开具不应与其他项目混开。\n如果扣除额大于0，则此单据只能有1行商品明细。\n"
                      "如果误填到“扣除额”列，则需要清空“扣除额”列的内容。\n请修改好模板之后，再次导入。");
    if (traits_of(lines).is_jazs)
        throw Refusal("减按征收发票开具不应与其他项目混开。\n如果税率0.015，则此单据只能有1行商品明细。\n"
                      "请修改好模板之后，再次导入。");
}

void write_import_files(const ProgramFolder& folder, std::span<const MainRow> lines, const XmlRun& run,
                        const Installation& installation)
{
    const std::vector<ImportFile> files =
        run.settings.kplx == InvoiceType::electronic
            ? write_electronic_files(folder, lines, run, installation.fingerprint_text)
            : write_paper_files(folder, lines, run);
    copy_to_history(folder, files, history_dir(folder, run.settings));
}

QString import_files_summary(const ProgramFolder& folder, std::span<const MainRow> lines, const Settings& settings)
{
    QString tip = settings.keep_djsl ? "" : "【请注意本次生成的数据，未保留单价数量。】";
    if (has_positive_deduction(lines))
        tip += "\n【注意本次带有扣除额，如果是误填，请删除扣除额】";
    return fill("已生成xml文件，统计信息:\n{}\nxml文件位置：【导入文件】\n{}\n{}", fp_sum_msg(lines, settings.djlx),
                QDir::toNativeSeparators(folder.import_dir()), tip);
}

} // namespace teskar
