/*
 * Reads the working list and lets it through only if files can be made from it, throwing a refusal
 * at the first rule that is broken. Codes are put in order first, since the later checks and the
 * returned lines rely on them; then come blank fields, codes, deductions, rates, the limit,
 * document numbers and, for import files, characters outside GBK. Most checks only read, but
 * normalising writes corrected codes to table `main`, and missing codes shrink that table before
 * the refusal.
 */
#include "output/main_checks.h"

#include "base/gbk.h"
#include "base/text.h"
#include "codes/catalogue.h"
#include "codes/classification_code.h"
#include "output/documents.h"
#include "storage/database.h"
#include "storage/list_mark.h"

#include <algorithm>
#include <map>

namespace teskar {

namespace {

using Lines = std::span<const MainRow>;

// Keeps a missing text in the table as NULL rather than as an empty string.
Value text_or_null(const QString& text)
{
    return text.isEmpty() ? Value() : Value(text);
}

void normalise_codes(Database& db, std::span<MainRow> lines)
{
    const Catalogue catalogue(db);
    Transaction transaction(db);
    Statement update = db.query("UPDATE main SET spbm=?, spbmjc=? WHERE id=?");
    for (MainRow& line : lines) {
        // A short code is completed before it is looked up; one that the catalogue lacks is
        // cleared, which makes check_codes report its line.
        QString code = line.spbm.size() < code_length ? full_code(line.spbm) : line.spbm;
        if (!catalogue.contains(code))
            code.clear();
        const QString short_name = catalogue.short_name(code);
        // Rows that are already right are not written again. A line without a code does not take
        // this way out, so its row gets NULL in both columns.
        if (!code.isEmpty() && code == line.spbm && short_name == line.spbmjc)
            continue;
        // The line in memory and its row change together, because the files are made from the
        // lines and not from a second reading.
        line.spbm = code;
        line.spbmjc = short_name;
        update.with(text_or_null(code), text_or_null(short_name), line.id).run();
    }
    transaction.commit();
}

void require_field(Lines lines, QString MainRow::*field, const char* refusal)
{
    if (std::ranges::any_of(lines, &QString::isEmpty, field))
        throw Refusal(refusal);
}

// Runs for every kind of output, but only import files have had their codes looked up; for the
// others a code just has to be there.
void check_codes(Database& db, Lines lines, OutputKind kind)
{
    QStringList names;
    for (const MainRow& line : lines)
        if (line.spbm.isEmpty())
            names << '\'' + line.spmc + '\'';
    if (names.isEmpty())
        return;

    // Only the rows still lacking a code are left in `main`: the comparison is true neither for an
    // empty text nor for NULL. The commit must precede the throw, so that the deletion outlasts
    // the refusal.
    Transaction transaction(db);
    db.run("DELETE FROM main WHERE spbm != ''");
    copy_main_to_shadow(db);
    transaction.commit();

    const QString indent(kind == OutputKind::import_files ? 1 : 9, ' ');
    throw LinesWithoutCode(
        fill("生成失败：部分商品的商品编码为空或无效，请补充完整，重新导入。\n"
             "{0}1.已勾选“匹配商品编码”的，打开商品编码界面，点“删除石油类”按钮，手动补充空白商品编码，重新导入。\n"
             "{0}2.未勾选“匹配商品编码”的，从模板中导入的，需要把下列的商品编码，修改为非石油类正确的商品编码。\n[{1}]",
             indent, names.join(", ")));
}

void check_deductions(Lines lines, OutputKind kind)
{
    if (kind == OutputKind::import_files || !has_positive_deduction(lines))
        return;
    throw Refusal(kind == OutputKind::platform_workbooks ? "生成失败：存在扣除额，全电暂不支持此类清单excel。\n"
                                                         : "生成失败：存在扣除额，不支持excel。请点击“生成xml”。\n");
}

void check_rates(Lines lines)
{
    // A blank rate is refused like an illegal one.
    if (std::ranges::all_of(lines, [](const MainRow& line) { return !line.slv.is_blank() && is_legal_rate(line.slv); }))
        return;
    const QStringList rates(tax_rate.begin(), tax_rate.end());
    throw Refusal(fill("表内含有无效税率，合法税率为：({})，请检查。", rates.join(',')));
}

/// Of several documents above the limit, names the one whose number sorts first as a text.
void check_limit(Lines lines, const Decimal& fp_max)
{
    // Byte keys give an order that does not depend on the locale: with “9” and “10” both above the
    // limit, “10” is named. Documents with the same number are added up, since repeated numbers
    // are refused only later. A total equal to the limit passes.
    std::map<QByteArray, Decimal> totals;
    for (const DocumentLines document : documents_of(lines))
        totals[document.front().djh.toUtf8()] += net_amount(document);
    for (const auto& [djh, total] : totals)
        if (total > fp_max)
            throw Refusal(fill("生成失败！单据号{}合计金额{}，超过发票上限{}。", QString::fromUtf8(djh),
                               as_stored(total).plain_text(), fp_max.to_double()));
}

/// The number names the document's file and, as part of the serial, is its key for good.
void check_document_numbers(Lines lines, OutputKind kind)
{
    // Maps what a number turns into, in a name or serial, to the number itself, so that two
    // numbers meeting there are noticed.
    QHash<QString, QString> number_by_key;
    for (const DocumentLines document : documents_of(lines)) {
        const QString& djh = document.front().djh;
        if (kind != OutputKind::platform_workbooks && without_file_name_characters(djh) != djh)
            throw Refusal(
                fill("生成失败：单据号{}含有文件名不能使用的字符（\\ / : * ? \" < > |），请修改后重新导入。", djh));

        // Windows takes two file names that differ only in letter case for one.
        const QString name = kind == OutputKind::platform_workbooks ? djh : djh.toUpper();
        // The empty stamp leaves just the filling with zeros. “12” and “0012” therefore clash
        // except in paper lists, and “a1” and “A1” clash except in platform workbooks, where case
        // is kept.
        const QString key = kind == OutputKind::paper_lists ? name : document_serial({}, name);
        // Empty if the key is new. No number is empty here, because require_field has run before,
        // so an empty result cannot be taken for a match.
        const QString earlier = number_by_key.value(key);
        // The same number in a second document means that other lines stood between its own.
        if (earlier == djh)
            throw Refusal(fill("生成失败：单据号{}的商品行不连续，请把同一单据的行排在一起，重新导入。", djh));
        if (earlier.compare(djh, Qt::CaseInsensitive) == 0)
            throw Refusal(
                fill("生成失败：单据号{}和{}只有大小写不同，文件会互相覆盖，请修改后重新导入。", earlier, djh));
        // What is left are numbers that differ by more than case and became equal through the
        // zeros.
        if (!earlier.isEmpty())
            throw Refusal(
                fill("生成失败：单据号{}和{}补0后相同，会得到同一个流水号，请修改后重新导入。", earlier, djh));
        number_by_key.insert(key, djh);
    }
}

const char* caption_of(QString MainRow::*member)
{
    // The member must be one listed in main_fields, as the entry found is read at once.
    return std::ranges::find(main_fields, member, &MainField::text)->caption;
}

/// A text of an import file that GBK cannot write.
struct Unwritable {
    // Not owned: a literal or a caption from main_fields.
    const char* field = nullptr;
    QString text;
    bool in_list = false; ///< in the working lines, rather than a setting
    QString djh;          ///< the document whose head or line holds it
    int line = 0;         ///< the line in the document, from 1; 0 for the head

    /// Where it stands, as the start of a sentence: "单据号1第2行的".
    QString place() const
    {
        // Empty for a setting, and also when the document number is itself the text at fault.
        if (djh.isEmpty())
            return {};
        return line ? fill("单据号{}第{}行的", djh, line) : fill("单据号{}的", djh);
    }
};

/// The texts that the import files carry besides numbers and the program's own words, in the order of a reader's eye:
/// the settings, then each document's head and lines.
std::vector<Unwritable> unwritable_texts(Lines lines, const Settings& settings)
{
    std::vector<Unwritable> found;
    // The place is handed in with only its position; field and text are added if the text is kept.
    const auto look = [&](const char* field, const QString& text, Unwritable where = {}) {
        if (!characters_without_gbk_code(text).empty()) {
            where.field = field;
            where.text = text;
            found.push_back(std::move(where));
        }
    };

    look("商品编码版本号", settings.spbm_bbh);
    // These texts are looked at for electronic invoices only; payee and reviewer below, for both
    // types.
    if (settings.kplx == InvoiceType::electronic) {
        look("销方名称", settings.seller.xfmc);
        look("销方税号", settings.seller.xfsh);
        look("销方地址电话", settings.seller.xfdzdh);
        look("销方银行账号", settings.seller.xfyhzh);
        look("开票人", settings.kpr);
    }
    look("收款人", settings.skr);
    look("复核人", settings.fhr);

    for (const DocumentLines document : documents_of(lines)) {
        const MainRow& head = document.front();
        // No djh is given, so the message does not name the number twice.
        look(caption_of(&MainRow::djh), head.djh, {.in_list = true});
        for (const auto member : {&MainRow::gfmc, &MainRow::gfsh, &MainRow::gfdzdh, &MainRow::gfyhzh, &MainRow::bz})
            look(caption_of(member), head.*member, {.in_list = true, .djh = head.djh});
        // Counts within the document, starting again at 1 for each.
        for (int number = 1; const MainRow& line : document) {
            for (const auto member : {&MainRow::spmc, &MainRow::ggxh, &MainRow::jldw, &MainRow::spbm,
                                      &MainRow::syyhzcbz, &MainRow::lslbz, &MainRow::yhzcsm})
                look(caption_of(member), line.*member, {.in_list = true, .djh = head.djh, .line = number});
            ++number;
        }
    }
    return found;
}

/// The import files are GBK, and the invoicing software would issue the invoice without the character.
void check_gbk_texts(Lines lines, const Settings& settings)
{
    const std::vector<Unwritable> found = unwritable_texts(lines, settings);
    if (found.empty())
        return;
    const Unwritable& first = found.front();
    QString message = "生成失败：" +
                      gbk_lacks_sentence(fill("{}{}“{}”", first.place(), first.field, first.text), first.text) +
                      "导入文件使用GBK编码，写不进这样的字符，发票上会缺字。\n";
    message += first.in_list ? QString("请在清单或客户编码中删去这样的字符或换成GBK中有的字，重新导入后再生成。"
                                       "生僻字无法替换的，这张发票请在开票软件中手工开具。")
                             : fill("请修改{}，再重新生成。", first.field);
    // Only the first text is quoted: of three found, the message speaks of 2 more.
    if (found.size() > 1)
        message += fill("\n另有{}处也有GBK中没有的字符。", found.size() - 1);
    throw Refusal(message);
}

} // namespace

std::vector<MainRow> check_main_table(const ProgramFolder& folder, const Settings& settings, OutputKind kind,
                                      const QString& list_mark)
{
    Database db(folder.database());
    std::vector<MainRow> lines = read_own_list(db, list_mark);
    if (lines.empty())
        throw Refusal("生成失败，表中无任何数据。");
    // Has to run before check_codes, which finds unknown codes only because they were cleared
    // here.
    if (kind == OutputKind::import_files)
        normalise_codes(db, lines);

    // Has to run before check_document_numbers, which takes an empty number to mean that none came
    // earlier.
    require_field(lines, &MainRow::djh, "存在空白单据号，请补充完整，重新生成。");
    if (kind == OutputKind::import_files)
        require_field(lines, &MainRow::gfmc, "存在空白购方名称，请补充完整，重新生成。");
    require_field(lines, &MainRow::spmc, "生成失败：存在空白商品名称，请补充完整，重新生成。");
    check_codes(db, lines, kind);
    check_deductions(lines, kind);
    check_rates(lines);
    check_limit(lines, settings.fp_up);
    check_document_numbers(lines, kind);
    if (kind == OutputKind::import_files)
        check_gbk_texts(lines, settings);
    return lines;
}

} // namespace teskar
