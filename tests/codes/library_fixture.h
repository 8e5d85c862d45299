#pragma once

#include "support/scratch_folder.h"
#include "support/testing.h"

namespace teskar::test {

/// A program folder whose library is empty and whose catalogue has a few telling entries.
struct LibraryFixture : testing::Test {
    static constexpr auto all_columns = "id,spmc,slv,ggxh,jldw,dj,spbm,spbmjc,syyhzcbz,lslbz,yhzcsm";

    LibraryFixture()
    {
        db.run("INSERT INTO spbmall (spbm, spbmjc, zzssl) VALUES "
               "('1010101010000000000', '谷物', '9%'), ('1010112010000000000', '蔬菜', '9%'),"
               "('1020101000000000000', '煤炭', '13%'), ('1080310010000000000', '稀土冶炼产品', '13%'),"
               "('1070101010100000000', '汽油', '13%'), ('1070101990000000000', '石油制品', '13%'),"
               "('3010101020100000000', '运输服务', '9%、13%'), ('3040502020100000000', '经营租赁', '1.5%'),"
               "('3010301010000000000', '国际运输', '0%'), ('6010000000000000000', '预付卡', '不征税'),"
               "('1030101000000000000', '面粉', '9%'), ('1030101000000000000', '小麦粉', '9%')");
    }

    void add(const QString& spmc, const Value& spbm = QString(), const Value& slv = QString())
    {
        db.run("INSERT INTO spbm (spmc, spbm, slv, spbmjc) VALUES (?, ?, ?, '旧简称')", spmc, spbm, slv);
    }

    /// These columns of every library row, by id.
    QStringList library(const QString& columns) const
    {
        return folder.rows("SELECT " + columns + " FROM spbm ORDER BY id");
    }

    /// Makes the statement fail that would write this name into the table.
    void refuse(const QString& event, const QString& table, const QString& spmc)
    {
        db.run("CREATE TRIGGER refusal BEFORE " + event + " ON " + table + " WHEN new.spmc = '" + spmc +
               "' BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    }

    ScratchFolder folder;
    Database db = folder.open();
};

} // namespace teskar::test
