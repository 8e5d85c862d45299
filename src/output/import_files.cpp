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

#include <QDirIterator>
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

/// The record of a run that writes electronic requests, from before their rows are entered until their last file is in
/// the import folder. Its first line is the highest id of the log before the run, and each further line the serial of
/// a request, in the order in which their files are written.
constexpr auto run_record_name = "xml_requests.txt";

QString run_record_path(const ProgramFolder& folder)
{
    return folder.path(run_record_name);
}

/// Returns the ids of the new rows. The run's record is on the disk before they are.
std::vector<qint64> enter_requests(Database& db, const std::vector<ElectronicRequest>& requests,
                                   const ProgramFolder& folder)
{
    std::vector<qint64> ids;
    Transaction transaction(db);
    QStringList record{QString::number(db.count("SELECT COALESCE(MAX(id),0) FROM invoice"))};
    for (const ElectronicRequest& request : requests)
        record << request.record.fpqqlsh;
    write_durably(run_record_path(folder), record.join('\n').toUtf8());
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

/// Whether the rows are gone.
bool withdraw_requests(Database& db, qint64 first_id, qint64 last_id)
{
    try {
        db.run("DELETE FROM invoice WHERE id BETWEEN ? AND ?", first_id, last_id);
        return true;
    } catch (const Error&) {
        // The user must hear of the file that failed. The next start or run withdraws them by the run's record.
        return false;
    }
}

std::vector<ImportFile> write_electronic_files(const ProgramFolder& folder, std::span<const MainRow> lines,
                                               const XmlRun& run, const QString& fingerprint_text)
{
    const std::vector<ElectronicRequest> requests =
        make_each(lines, [&](DocumentLines document) { return gen_single_dz_xml(document, run, fingerprint_text); });

    Database db(folder.database());
    const std::vector<qint64> ids = enter_requests(db, requests, folder);
    std::vector<ImportFile> files;
    try {
        for (const ElectronicRequest& request : requests) {
            write_into(folder.import_dir(), request.file, folder);
            files.push_back(request.file);
        }
    } catch (const Error&) {
        if (withdraw_requests(db, ids[files.size()], ids.back()))
            remove_file(run_record_path(folder));
        throw;
    }
    remove_file(run_record_path(folder));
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

bool run_was_cut(const ProgramFolder& folder)
{
    return QFileInfo::exists(run_record_path(folder));
}

std::optional<QString> settle_cut_run(const ProgramFolder& folder)
{
    if (!run_was_cut(folder))
        return std::nullopt;
    const QString record_path = run_record_path(folder);
    QStringList serials = QString::fromUtf8(read_bytes(record_path)).split('\n');
    bool is_id = false;
    const qint64 last_id_before = serials.takeFirst().toLongLong(&is_id);
    if (!is_id) {
        // Nobody can tell which rows are the run's: they stay, as they would have without the record.
        remove_file(record_path);
        return fill("上次生成xml文件没有完成，其记录无法读取，发票记录未作改动：{}",
                    QDir::toNativeSeparators(record_path));
    }

    // Wherever the invoicing software or a batch has taken a file, it keeps the name, which begins with the serial and
    // "-", and so does the name of its result.
    QSet<QString> serials_seen;
    for (QDirIterator entry(folder.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); entry.hasNext();)
        serials_seen.insert(entry.next().section('/', -1).section('-', 0, 0));
    Database db(folder.database());
    Transaction transaction(db);
    for (const QString& serial : serials)
        if (db.count("SELECT COUNT(*) FROM invoice WHERE id>? AND fpqqlsh=? AND COALESCE(invoice_code,'')!=''",
                     last_id_before, serial) > 0)
            serials_seen.insert(serial);
    // The files are written in the record's order, so every request before the last one seen has had its file too.
    qsizetype written = serials.size();
    while (written > 0 && !serials_seen.contains(serials[written - 1]))
        --written;
    int withdrawn = 0;
    for (qsizetype unwritten = written; unwritten < serials.size(); ++unwritten)
        withdrawn += db.run("DELETE FROM invoice WHERE id>? AND fpqqlsh=?", last_id_before, serials[unwritten]);
    const qint64 kept = db.count("SELECT COUNT(*) FROM invoice WHERE id>?", last_id_before);
    transaction.commit();
    remove_file(record_path);
    return fill("上次生成xml文件没有完成。\n已写入xml文件的{}张电子发票，发票记录保留；"
                "没有写入xml文件的{}张，发票记录已撤回。",
                kept, withdrawn);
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
