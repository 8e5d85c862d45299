#include "codes/goods_editor.h"

#include "base/error.h"
#include "base/text.h"
#include "codes/classification_code.h"

namespace teskar {
namespace {

QString without_percent_signs(QString text)
{
    while (text.endsWith('%'))
        text.chop(1);
    while (text.startsWith('%'))
        text.remove(0, 1);
    return text;
}

/// Brings a typed rate to its stored form; or empties it, and returns the complaint.
std::optional<QString> check_rate(QString& slv)
{
    QString shown = trim(slv);
    if (shown.isEmpty() || shown == exempt_text)
        return std::nullopt;
    if (const auto number = read_double(without_percent_signs(shown))) {
        const double rate = *number >= 1 ? *number / 100 : *number;
        shown = rate == 0 ? "0" : double_text(rate);
        if (is_legal_rate(Decimal::from_double(rate))) {
            slv = shown;
            return std::nullopt;
        }
    }
    slv.clear();
    return fill("税率“{}”填写不正确，或未填写，请检查。", shown);
}

} // namespace

GoodsEditor::GoodsEditor(Database& db)
    : catalogue_(db), select_(db.query("SELECT spmc, slv, spbm, spbmjc FROM spbm WHERE id = ?")),
      namesake_(db.query("SELECT 1 FROM spbm WHERE spmc = ? AND id != ?")),
      update_(db.query("UPDATE spbm SET spbm = ?, spbmjc = ? WHERE id = ?"))
{
}

GoodsEditor::Verdict GoodsEditor::spbm_change_item(GoodsRecord& record)
{
    record.spmc = replace_special_word(record.spmc);
    record.spbm = replace_special_word(record.spbm);
    if (const auto complaint = check_rate(record.slv))
        return {.complaint = *complaint};

    if (record.spmc.isEmpty() || is_taken(record)) {
        const QString complaint = fill("错误：当前商品名称:\"{}\"重复或空白。请修改或删除。", record.spmc);
        if (!record.spmc.isEmpty())
            record.spmc += "(1)";
        return {.complaint = complaint, .edit_again = true};
    }
    return check_code(record);
}

std::optional<GoodsRecord> GoodsEditor::find(qint64 id)
{
    if (!select_.with(id).next())
        return std::nullopt;
    GoodsRecord record{id, select_.text(0), select_.text(1), select_.text(2), select_.text(3)};
    select_.with(); // lets go of the read lock
    return record;
}

QString GoodsEditor::set_code(GoodsRecord record, const QString& spbm, const QString& spbmjc)
{
    record.spbm = spbm;
    record.spbmjc = spbmjc;
    const Verdict verdict = spbm_change_item(record);
    update_.with(record.spbm, record.spbmjc, record.id).run();
    return verdict.complaint;
}

bool GoodsEditor::is_taken(const GoodsRecord& record)
{
    const bool taken = namesake_.with(record.spmc, record.id).next();
    namesake_.with(); // lets go of the read lock
    return taken;
}

GoodsEditor::Verdict GoodsEditor::check_code(GoodsRecord& record) const
{
    const QString code = full_code(trim(record.spbm));
    const auto& entries = catalogue_.rows(code);
    if (entries.size() > 1)
        return {};

    record.spbm = code;
    // An empty catalogue has yet to be loaded, and says nothing against any code.
    if (catalogue_.empty() && !code.isEmpty())
        return {.code_checked = true};
    record.spbmjc = catalogue_.short_name(code);
    if (code.isEmpty() || !entries.empty())
        return {.code_checked = true};
    record.spbm.clear();
    return {.complaint = fill("错误：当前税收分类编码错误:\"{}\"，请修改。", code),
            .edit_again = true,
            .code_checked = true};
}

QStringList set_blank_codes(Database& db, std::span<const qint64> ids, const QString& code)
{
    // A code that is too long is not cut to fit: it would go to many rows at once.
    const QString aim_spbm = code.leftJustified(code_length, '0');
    if (db.count("SELECT COUNT(*) FROM spbmall WHERE spbm = ?", aim_spbm) == 0)
        throw Refusal("商品编码填写错误。");

    Transaction transaction(db);
    GoodsEditor editor(db);
    QStringList complaints;
    for (const qint64 id : ids) {
        const auto record = editor.find(id);
        if (!record || !trim(record->spbm).isEmpty())
            continue;
        if (const QString complaint = editor.set_code(*record, aim_spbm, record->spbmjc); !complaint.isEmpty())
            complaints << complaint;
    }
    transaction.commit();
    return complaints;
}

} // namespace teskar
