#pragma once

#include "base/gbk.h"
#include "base/text.h"
#include "codes/catalogue.h"
#include "journeys/journey.h"

namespace teskar::test {

/// A window with a small catalogue, for the journeys through the goods-code tab and the catalogue tab.
class CodesJourney : public Journey {
protected:
    enum GoodsColumn { name_column = 1, rate_column = 2, code_column = 6, short_name_column = 7 };
    enum CatalogueRow { rice, coal, petrol, other_oil, freight };

    CodesJourney()
    {
        QString xml = R"(<?xml version="1.0" encoding="gbk"?><BMB>)";
        for (const QString entry : {"1010101010000000000|稻谷|谷物|9%|大米 Rice", "1020101000000000000|原煤|煤炭|13%|",
                                    "1070101010100000000|汽油|汽油|13%|92'", "1070101990000000000|其他|石油制品|13%|",
                                    "3010101020100000000|货运|运输服务|9%、13%|"}) {
            const QStringList field = entry.split('|');
            xml += fill("<BMXX><SPBM>{}</SPBM><SPMC>{}</SPMC><SPBMJC>{}</SPBMJC><ZZSSL>{}</ZZSSL><GJZ>{}</GJZ>"
                        "<HZX>N</HZX><PID/></BMXX>",
                        field[0], field[1], field[2], field[3], field[4]);
        }
        folder.put(catalogue_file_name, encode_gbk(xml + "</BMB>"));
        rebuild_catalogue(folder);
    }

    /// Starts on the goods-code tab, with these goods, each given as "name|rate|code".
    void start_with(const QStringList& library)
    {
        Database db = folder.open();
        for (const QString& row : library) {
            db.run("INSERT INTO spbm (spmc, slv, spbm) VALUES (?,?,?)", row.section('|', 0, 0), row.section('|', 1, 1),
                   row.section('|', 2, 2));
        }
        start();
        open(Page::goods_codes);
    }

    QTableView* goods() { return ui().spbm_tableView; }
    QTableView* catalogue() { return ui().spbmall_tableView; }

    /// The library as "name|rate|code|short name". The test fails unless the unfiltered, unsorted view agrees.
    QStringList library()
    {
        const QStringList stored = folder.rows("SELECT spmc,slv,spbm,spbmjc FROM spbm").replaceInStrings("NULL", "");
        EXPECT_EQ(row_texts(goods()), stored);
        return stored;
    }

    /// The messages that follow a click on the button.
    QStringList run(QPushButton* button)
    {
        click(button);
        return messages();
    }

    void refuse_writes()
    {
        for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
            folder.open().run(
                fill("CREATE TRIGGER no_{0} BEFORE {0} ON spbm BEGIN SELECT RAISE(ABORT, 'disk is full'); END", event));
        }
    }
};

} // namespace teskar::test
