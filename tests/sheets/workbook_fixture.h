#pragma once

#include "base/files.h"
#include "sheets/workbook.h"
#include "support/outside_programs.h"
#include "support/testing.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace teskar::test {

using Rows = std::vector<SheetRow>;

/// Files made and read by other programs, in a temporary folder.
class WorkbookFixture : public testing::Test {
protected:
    QString path(const QString& name) const { return folder_.filePath(name); }

    /// Writes the sample of that name from samples.py and returns its path.
    QString sample(const QString& name) const
    {
        run_script("samples.py", path(name));
        return path(name);
    }

    /// Has LibreOffice open the file, calculate it and save it in the format given. Returns the new file's path.
    QString through_libreoffice(const QString& file, const QString& format) const
    {
        run_program("soffice", {"-env:UserInstallation=file://" + path("profile"), "--headless", "--convert-to", format,
                                "--outdir", path("saved"), file});
        return path("saved/" + QFileInfo(file).completeBaseName() + "." + format);
    }

    /// The sheets as xlrd or openpyxl reads them.
    static nlohmann::json read_outside(const QString& file) { return sheets_in(run_script("outside_dump.py", file)); }

    /// The sheets as we read them.
    static nlohmann::json dump(const QString& file) { return sheets_in(run_program(SHEET_DUMP, {file})); }

private:
    static QString run_script(const QString& name, const QString& file)
    {
        return run_python(read_bytes(source_path("tests/sheets/" + name)), {file});
    }

    static nlohmann::json sheets_in(const QString& text) { return nlohmann::json::parse(text.toStdString())["sheets"]; }

    QTemporaryDir folder_;
};

} // namespace teskar::test
