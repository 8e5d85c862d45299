/*
 * Runs an import from raw lines to stored documents: buyers, then codes and rates, then pricing
 * with merging and splitting, then tax repair, and last the write to the tables. Each stage works
 * on the lines in memory and relies on what the earlier ones filled in. A Refusal from any stage
 * ends the job before the tables are touched, though the goods library may already have changed.
 */
#include "invoice/organize.h"

#include "base/text.h"
#include "invoice/buyers.h"
#include "invoice/calculate.h"
#include "invoice/code_checks.h"
#include "invoice/document_sums.h"
#include "invoice/library_match.h"
#include "invoice/merge.h"
#include "invoice/remarks.h"
#include "invoice/split.h"
#include "invoice/tax_repair.h"
#include "storage/database.h"
#include "storage/list_mark.h"

#include <algorithm>

namespace teskar {

namespace {

using Lines = std::vector<MainRow>;

constexpr auto error_form = "organize_data error:traceback:\n{trace}";

/// Each stage starts from the figures as the working table would hold them, though it is written only at the end.
void settle(Lines& lines)
{
    for (MainRow& line : lines)
        line = as_stored(std::move(line));
}

// The default buyer is set first so that its details can be matched as well, and the tax numbers
// are looked at last, when the matched ones are in place.
void complete_buyers(Lines& lines, Database& db, const Settings& settings, MessageSink& sink)
{
    give_default_buyer(lines, settings.current_gfmc, db);
    if (settings.is_match_gfxx)
        match_buyer_details(lines, db, sink);
    warn_of_tax_numbers(lines, sink);
}

void complete_codes_and_rates(Lines& lines, Database& db, const ListJob& job, MessageSink& sink)
{
    const auto unknown_names = job.settings.is_match_spbm ? match_codes(lines, db, job, sink) : QSet<QString>();
    const Catalogue catalogue = catalogue_for_checks(db);
    // Has to run before the marking below, since it sets the short names that the markers are put
    // in front of.
    check_codes(lines, catalogue, unknown_names, job);
    if (job.settings.is_match_slv)
        match_rates(lines, db, job.settings);
    // Comes after the rate matching, so it judges the rate that the invoice will carry and not the
    // imported one.
    if (job.settings.is_platform())
        mark_rate_mismatches(lines, catalogue, sink);
    mark_minerals(lines, catalogue, sink);
}

void require_quantities(const Lines& lines)
{
    if (std::ranges::any_of(lines, [](const MainRow& line) { return line.sl.is_zero(); }))
        throw Refusal("【参数错误】当同时存在：带数量单价，和不带数量单价的数据时，\n"
                      "不能勾选“自动拆分累加/合并舍位”，请去掉勾选，再导入。");
}

// Each run must bring a new number. With A, B, A the third run repeats A, and the list is refused.
void require_documents_together(const Lines& lines)
{
    QSet<QString> djh_list;
    for (const auto document : documents_of(lines)) {
        const QString& djh = document.front().djh;
        if (djh_list.contains(djh))
            throw Refusal(fill("导入失败。\n原因：在模板中，存在重复的单据号:{}。\n请检查修改。", djh));
        djh_list.insert(djh);
    }
}

void form_documents(Lines& lines, const Settings& settings)
{
    fill_bz(lines);
    // When the list is to be split, this step waits until the split documents exist, and is then
    // done once below.
    if (!settings.is_cflj)
        add_bz(lines);
    calculate(lines, settings);
    settle(lines);

    // Needs the calculated lines, in which blanks have become 0. A single line without a quantity
    // refuses the whole list.
    if (settings.is_djhb || settings.is_cflj)
        require_quantities(lines);
    if (settings.is_djhb) {
        lines = merge(lines, settings.hbsw, settings.djlx);
        // Merging adds up quantities and blanks the amounts, so prices, discounts and line numbers
        // have to be worked out anew.
        calculate(lines, settings);
        settle(lines);
    }
    if (settings.is_cflj) {
        lines = chaifen(lines, SplitRules(settings));
        add_bz(lines);
        settle(lines);
    } else {
        require_documents_together(lines);
    }
}

void store(const Lines& lines, const QString& list_mark, Database& db)
{
    // The two tables and the list mark change in one transaction, so the mark cannot name a list
    // that is not there.
    Transaction transaction(db);
    write_main(db, lines);
    copy_main_to_shadow(db);
    mark_working_list(db, list_mark);
    transaction.commit();
}

WorkerMessage organize(Lines lines, ListJob job, MessageSink& sink)
{
    const QDateTime start_time = job.clock.now();
    // Electronic invoices follow the arithmetic of 百望, whichever software issues them.
    if (job.settings.kplx == InvoiceType::electronic)
        job.settings.kprj = Software::baiwang;
    Database db(job.folder.database());

    complete_buyers(lines, db, job.settings, sink);
    complete_codes_and_rates(lines, db, job, sink);
    form_documents(lines, job.settings);
    // Follows the splitting, because the differences have to be repaired on the amounts of the
    // final lines.
    repair_tax_differences(lines, job.settings.kprj, sink);
    store(lines, job.list_mark, db);

    return {WorkerMessage::Code::succeeded,
            fill("organize_data is over,time use:{}", start_time.secsTo(job.clock.now()))};
}

} // namespace

WorkerMessage organize_data(std::vector<MainRow> lines, const ListJob& job, MessageSink& sink)
{
    return guarded_job(error_form, [&] {
        return telling_held_database(list_not_imported, [&] {
            qint64 id = 0;
            // Ids run from 1 in the order of the list and replace any that the lines came with.
            for (MainRow& line : lines)
                line.id = ++id;
            settle(lines);
            return organize(std::move(lines), job, sink);
        });
    });
}

} // namespace teskar
