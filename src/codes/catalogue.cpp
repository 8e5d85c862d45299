#include "codes/catalogue.h"

#include "base/error.h"
#include "base/files.h"
#include "base/text.h"
#include "code_lists/xml_nodes.h"
#include "codes/catalogue_file.h"
#include "storage/database.h"

#include <QFileInfo>

#include <algorithm>

namespace teskar {

namespace {

/// What a file that holds no whole document lacks, in the user's words.
QString fault_of(const XmlEndsEarly& early)
{
    switch (early.kind) {
    case XmlEndsEarly::Kind::blank:
        return "文件是空的（除空白外没有任何内容）";
    case XmlEndsEarly::Kind::no_element:
        return "文件中没有编码表（没有任何XML元素）";
    case XmlEndsEarly::Kind::cut_off:
        break;
    }
    return fill("文件不完整，在第{}行中断了", early.last_line);
}

/// The refusal of a file that holds no whole catalogue, for which the old one stays.
Refusal not_updated(const QString& shown_name, const QString& fault)
{
    return Refusal(fill("{}{}，商品编码没有更新。请换上完整的文件后再更新。", shown_name, fault));
}

/// A file cut off inside a character does not decode, but without that character's bytes it tells where it ends.
/// Nothing for any other file.
std::optional<XmlEndsEarly> cut_inside_a_character(const QByteArray& bytes)
{
    for (int lost = 1; lost <= 3 && lost < bytes.size(); ++lost) {
        try {
            read_catalogue_entries(bytes.chopped(lost));
            return std::nullopt;
        } catch (const XmlEndsEarly& early) {
            return early.kind == XmlEndsEarly::Kind::cut_off ? std::optional(early) : std::nullopt;
        } catch (const Refusal&) {
            continue;
        } catch (const Error&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

/// `shown_name` is how the user is told of the file if it is missing or holds no whole catalogue.
std::vector<CatalogueEntry> read_entries(const ProgramFolder& folder, const QString& shown_name)
{
    const QString path = folder.path(catalogue_file_name);
    if (!QFileInfo::exists(path))
        throw Refusal(fill("{}文件不存在，请把此文件放在当前文件夹下，才能进行更新。", shown_name));
    const QByteArray bytes = read_bytes(path);
    if (bytes.isEmpty())
        throw not_updated(shown_name, "文件是空的（0字节）");
    try {
        return read_catalogue_entries(bytes);
    } catch (const XmlEndsEarly& early) {
        throw not_updated(shown_name, fault_of(early));
    } catch (const XmlGoesOn& more) {
        throw not_updated(shown_name, fill("文件在编码表之后还有别的内容（从第{}行起）", more.line));
    } catch (const Refusal&) {
        if (const auto early = cut_inside_a_character(bytes))
            throw not_updated(shown_name, fault_of(*early));
        throw;
    }
}

void store_entries(const ProgramFolder& folder, const std::vector<CatalogueEntry>& entries)
{
    Database db(folder.database());
    Transaction transaction(db);
    db.clear_table("spbmall");
    Statement insert = db.query("INSERT INTO spbmall (spbm,spmc,spbmjc,zzssl,gjz,hzx,pid) VALUES(?,?,?,?,?,?,?)");
    for (const CatalogueEntry& entry : entries)
        insert.with(entry.spbm, entry.spmc, entry.spbmjc, entry.zzssl, entry.gjz, entry.hzx, entry.pid).run();
    transaction.commit();
}

} // namespace

std::optional<QString> spbmall_check(const ProgramFolder& folder)
{
    std::optional<QString> message;
    guarded(
        "spbmall_check error:{}",
        [&] {
            const qint64 spbmall_count = Database(folder.database()).count("SELECT COUNT(*) FROM spbmall");
            if (spbmall_count == 0)
                message = update_spbmall(folder);
        },
        [&](const QString& text) { message = text; });
    return message;
}

QString update_spbmall(const ProgramFolder& folder)
{
    QString message = "商品编码更新检查完成。";
    guarded(
        "update_spbmall error:{trace}", [&] { store_entries(folder, read_entries(folder, catalogue_file_name)); },
        [&](const QString& text) { message = text; });
    return message;
}

void rebuild_catalogue(const ProgramFolder& folder)
{
    const QString shown_name = QDir::toNativeSeparators(folder.path(catalogue_file_name));
    std::vector<CatalogueEntry> entries = read_entries(folder, shown_name);
    if (entries.empty())
        throw not_updated(shown_name, "文件中没有编码表（没有任何可用的商品编码）");
    std::ranges::stable_sort(entries, {}, [](const CatalogueEntry& entry) { return value_text(entry.spbm); });
    store_entries(folder, entries);
}

Catalogue::Catalogue(Database& db)
{
    for (auto row = db.query("SELECT spbm,spbmjc,zzssl FROM spbmall ORDER BY id"); row.next();)
        rows_[row.text(0)].push_back({row.text(1), read_catalogue_rates(row.text(2))});
}

const std::vector<Catalogue::Row>& Catalogue::rows(const QString& code) const
{
    static const std::vector<Row> none;
    const auto found = rows_.constFind(code);
    return found == rows_.cend() ? none : *found;
}

QString Catalogue::short_name(const QString& code) const
{
    const std::vector<Row>& found = rows(code);
    return found.empty() ? QString() : found.front().spbmjc;
}

} // namespace teskar
