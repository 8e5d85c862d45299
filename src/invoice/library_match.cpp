/*
 * Fills codes and rates from the library table `spbm`, looked up by goods name. Codes are filled
 * only where a line has none, but rates are replaced on each line. Both paths also write to the
 * library: names it lacks are entered, and codes proposed by the smart coder are stored and then
 * read back. These writes happen before any refusal of the list, so they outlast a failed import.
 */
#include "invoice/library_match.h"

#include "codes/goods_library.h"
#include "codes/tax_rates.h"
#include "invoice/code_checks.h"
#include "storage/database.h"

#include <QHash>

#include <algorithm>

namespace teskar {

namespace {

void register_names(Database& db, const QStringList& names)
{
    if (names.isEmpty())
        return;
    // One transaction for the whole list, so the names enter together or not at all.
    Transaction transaction(db);
    Statement insert = db.query("INSERT OR IGNORE INTO spbm (spmc) VALUES(?)");
    for (const QString& name : names)
        insert.with(name).run();
    transaction.commit();
}

QSet<QString> fill_blank_codes(std::span<MainRow> lines, Database& db)
{
    QHash<QString, QString> codes;
    // Rows with an empty but non-null code are read too. Their names then count as known, although
    // the line stays without a code.
    for (auto row = db.query("SELECT spmc,spbm FROM spbm WHERE spbm IS NOT NULL"); row.next();)
        codes.insert(row.text(0), row.text(1));

    QSet<QString> unknown_names;
    // Lines that already have a code are skipped, so a second call after new codes are stored
    // touches only those still blank.
    for (MainRow& line : lines) {
        if (!line.spbm.isEmpty())
            continue;
        if (const auto code = codes.constFind(line.spmc); code != codes.cend())
            line.spbm = *code;
        else
            unknown_names.insert(line.spmc);
    }
    return unknown_names;
}

struct LibraryRate {
    Figure slv;   ///< blank if the library has none
    QString text; ///< as the library holds it
};

QHash<QString, LibraryRate> read_rates(Database& db)
{
    // The cast reads the leading number of the text: "13%" gives 13, which is then refused rather than guessed at.
    QHash<QString, LibraryRate> rates;
    for (auto row = db.query("SELECT spmc,slv,CAST(slv AS FLOAT) FROM spbm"); row.next();) {
        const QString text = row.text(1);
        // An empty text is kept as a blank figure, not as the 0 that a cast could give, so that a
        // missing rate can be told from a real 0.
        rates.insert(row.text(0), {text.isEmpty() ? Figure() : Figure(as_stored(row.decimal(2))), text});
    }
    return rates;
}

// The 0 and the flags set here go to the line only. The legality check reads the library's own
// rate, so it still sees 0.01 for a line changed to 0.
void take_rate(MainRow& line, const LibraryRate& rate, const Settings& settings)
{
    line.slv = rate.slv;
    if (rate.text == exempt_text) {
        line.syyhzcbz = line.lslbz = "1";
        line.yhzcsm = exempt_text;
    } else if (settings.kprj == Software::hangxin && !settings.is_platform() && line.slv == 0.01_d) {
        // 航信 takes these goods as rate 0 under a preferential policy.
        line.slv = 0;
        line.syyhzcbz = "1";
        line.lslbz.clear();
        line.yhzcsm.clear();
    }
}

/// A text that is no number at all, such as "十三", is cast to 0. It must not give an invoice without tax.
bool is_misread_as_zero(const LibraryRate& rate)
{
    if (!rate.slv.is_zero() || rate.text.isEmpty() || rate.text == exempt_text)
        return false;
    // The percent sign is dropped before reading, so "0%" reads as 0 and is accepted as a true
    // zero rate.
    return read_double(QString(rate.text).remove('%')) != 0.0;
}

void require_legal_rates(std::span<const MainRow> lines, const QHash<QString, LibraryRate>& rates)
{
    QStringList wrong_slv_list;
    for (const MainRow& line : lines) {
        const LibraryRate rate = rates.value(line.spmc);
        if (!is_legal_rate(rate.slv))
            wrong_slv_list << double_text(rate.slv.to_double());
        else if (is_misread_as_zero(rate))
            wrong_slv_list << rate.text;
    }
    wrong_slv_list.removeDuplicates();
    // Wrong rates are reported before missing ones. A list with both shows only the wrong ones at
    // first.
    if (!wrong_slv_list.isEmpty())
        throw Refusal("商品编码界面，存在错误的税率，请修改。\n" + wrong_slv_list.join(','));

    if (std::ranges::any_of(lines, [](const MainRow& line) { return line.slv.is_blank(); }))
        throw Refusal("勾选了“匹配税率”，但是商品编码界面，部分税率为空。\n"
                      "解决方法：进入商品编码界面，把税率填写完整，再重新导入。");
}

} // namespace

QSet<QString> match_codes(std::span<MainRow> lines, Database& db, const ListJob& job, MessageSink& sink)
{
    QSet<QString> unknown_names = fill_blank_codes(lines, db);
    const QStringList spmc_list = names_without_code(lines);
    // A failure to enter the names is passed on as a notice; the lines already filled keep their
    // codes.
    guarded(
        "更新空值到商品编码表错误：{}", [&] { register_names(db, spmc_list); },
        [&](const QString& text) { sink.notice(text); });
    if (spmc_list.isEmpty() || !job.smart_coder)
        return unknown_names;

    if (const auto answer = job.smart_coder(spmc_list)) {
        // The lines take the proposed codes from the library rather than from the answer, so they
        // get them as stored, with the oil codes unified if the settings ask for it.
        store_proposed_codes(db, answer->spbm_spmc_list, job.settings.is_no_oil ? OilCodes::unify : OilCodes::keep);
        unknown_names = fill_blank_codes(lines, db);
        // The window rewrites the library when it hears of the quota, so this comes last.
        sink.send({WorkerMessage::Code::quota, answer->smart_spbm_amount});
    }
    return unknown_names;
}

void match_rates(std::span<MainRow> lines, Database& db, const Settings& settings)
{
    const QHash<QString, LibraryRate> rates = read_rates(db);
    QStringList new_names;
    for (MainRow& line : lines) {
        if (!rates.contains(line.spmc))
            new_names << line.spmc;
        // For a name that the library lacks, value() gives an empty LibraryRate. The line's own
        // rate is overwritten with a blank, which the last check then refuses.
        take_rate(line, rates.value(line.spmc), settings);
    }
    new_names.removeDuplicates();
    // Entered before the rates are checked, because that check refuses blank rates and the user
    // needs the new names in the library to complete them.
    register_names(db, new_names);
    require_legal_rates(lines, rates);
}

} // namespace teskar
