/*
 * Checks the lines' codes against the catalogue, then prefixes warnings to the short names. The
 * check has to come first, because it replaces the short name and would wipe out the markers. It
 * stops the import by a Refusal, whereas the two marking passes change only the short names and
 * send at most one notice each. The rate check reads the line's rate, so rates must be final by
 * then.
 */
#include "invoice/code_checks.h"

#include "base/files.h"
#include "base/product.h"
#include "base/text.h"
#include "codes/classification_code.h"
#include "storage/database.h"

#include <algorithm>

namespace teskar {

namespace {

constexpr int most_listed_problems = 10;

QString blank_codes_text(const QStringList& error_spmc_spbm_list)
{
    return fill("商品和服务税收分类编码，简称“商品编码”，是必填项目。\n"
                "存在空白或错误的商品编码，请补充或修改后，再导入模板。\n"
                "一、填写方法如下：\n"
                "1.手动填写：不勾选“匹配商品编码”，在完整模板中填写“商品编码”列。\n"
                "2.自动匹配：勾选“匹配商品编码”，需要先维护好“商品编码”界面。\n"
                "当使用简易模板时，需要勾选“匹配商品编码”。\n"
                "二、维护商品编码的方法：\n"
                "1.开票软件——商品编码——导出，保存商品编码文件；\n"
                "{}——商品编码——导入商品编码。\n"
                "2.智能编码：在“商品编码”界面，填写智能编码账号密码。\n"
                "此功能可以根据商品名称自动匹配商品编码。\n"
                "3.手动补充：点击“商品编码”界面，手动补充空白的税收分类编码。\n"
                "三、部分空白或错误的商品名称和编码如下：\n{}",
                my_soft_name, error_spmc_spbm_list.join('\n'));
}

/// Rate 0 and the levies of up to 5 % depend on the seller, not on the goods.
bool depends_on_code(const Decimal& slv)
{
    // A legal rate of up to 0.05 gives false. 0.06 gives true, and so does a rate that is not
    // legal, however low.
    return !is_legal_rate(slv) || slv > 0.05_d;
}

} // namespace

QStringList names_without_code(std::span<const MainRow> lines)
{
    QStringList names;
    for (const MainRow& line : lines)
        if (line.spbm.isEmpty())
            names << line.spmc;
    names.removeDuplicates();
    return names;
}

Catalogue catalogue_for_checks(Database& db)
{
    try {
        return Catalogue(db);
    } catch (const DatabaseLocked&) {
        // The import says so in its own words.
        throw;
    } catch (const Error& error) {
        // The cause's own text is kept in the Refusal, so the user still sees why the catalogue
        // could not be read.
        throw Refusal(fill("更新spbm失败，{}", error.text()));
    }
}

void check_codes(std::span<MainRow> lines, const Catalogue& catalogue, const QSet<QString>& unknown_names,
                 const ListJob& job)
{
    const QString oil_prefix = oil_code_prefix;
    QStringList error_spmc_spbm_list;
    for (MainRow& line : lines) {
        // The general code is put in before the expansion and the lookup, so it too must be in the
        // catalogue.
        if (job.settings.is_no_oil && line.spbm.startsWith(oil_prefix))
            line.spbm = general_oil_code;
        line.spbm = full_code(line.spbm);
        if (!line.spbm.isEmpty() && catalogue.contains(line.spbm)) {
            line.spbmjc = catalogue.short_name(line.spbm);
            continue;
        }
        // A blank code under a name that is not in `unknown_names` is listed with its comma, as
        // "name,".
        const bool name_alone = line.spbm.isEmpty() && unknown_names.contains(line.spmc);
        error_spmc_spbm_list << (name_alone ? line.spmc : line.spmc + ',' + line.spbm);
        // A wrong code is blanked so that names_without_code, called below, picks up this line
        // together with those that had no code.
        line.spbm.clear();
    }
    if (error_spmc_spbm_list.isEmpty())
        return;

    const QString names = names_without_code(lines).join('\n');
    // The clipboard and the file get the whole list of names; only the message is cut to
    // `most_listed_problems`.
    job.to_clipboard(names);
    write_file(names, job.folder.path("新商品名称.txt"));
    error_spmc_spbm_list.removeDuplicates();
    throw Refusal(blank_codes_text(error_spmc_spbm_list.mid(0, most_listed_problems)));
}

void mark_rate_mismatches(std::span<MainRow> lines, const Catalogue& catalogue, MessageSink& sink)
{
    bool marked = false;
    for (MainRow& line : lines) {
        const auto allows = [&](const Catalogue::Row& row) { return row.rates.allows(line.slv); };
        // Where a code has several rows, one row that does not allow the rate is enough for a
        // mismatch. A code without rows is never marked, since all_of holds for an empty range.
        if (!std::ranges::all_of(catalogue.rows(line.spbm), allows) && depends_on_code(line.slv)) {
            line.spbmjc.prepend(rate_mismatch_marker);
            marked = true;
        }
    }
    if (marked)
        sink.notice("部分商品编码和税率不一致，在“商品编码简称”列有显示。\n"
                    "解决方法：在模板表格或“商品编码”界面，修改税率或商品编码，再重新导入。");
}

void mark_minerals(std::span<MainRow> lines, const Catalogue& catalogue, MessageSink& sink)
{
    const auto names_rare_earth = [word = QString(rare_earth_word)](const Catalogue::Row& row) {
        return row.spbmjc.contains(word);
    };
    bool marked = false;
    for (MainRow& line : lines) {
        const bool rare_earth = std::ranges::any_of(catalogue.rows(line.spbm), names_rare_earth);
        const bool mineral = line.spbm.startsWith(QLatin1String(mineral_code_prefix));
        // The rare earth marker goes on first, so a line that is both ends up with 【矿产】 in front
        // of 【稀土】.
        if (rare_earth)
            line.spbmjc.prepend("【稀土】");
        if (mineral)
            line.spbmjc.prepend("【矿产】");
        marked |= rare_earth || mineral;
    }
    if (marked)
        sink.notice("注意：存在【矿产/稀土】类商品编码，矿产品要单独开具。\n解决方法：\n"
                    "1.在主界面双击“商品编码简称”或“商品编码”，修改商品编码。\n"
                    "2.在商品编码界面，找到矿产类商品编码，修改后再重新导入。\n"
                    "3.如果确实要开具矿产品票，应当单独开具，不能和其他商品混开。");
}

} // namespace teskar
