#pragma once

#include "widgets/host.h"

#include <optional>

// The file choosers of the two library tabs. Each gives nothing on a cancel, and throws Refusal for a name whose
// extension is not exactly one of those offered.
namespace teskar {

/// A code list exported by the invoicing software: ".txt" is 航信's, ".xml" is 百望's.
struct CodeListFile {
    enum class Format { hangxin, baiwang };

    QString path;
    Format format;
};

/// Starts on the desktop. `refusal` is the message for another extension. A missing file counts as a cancel.
std::optional<CodeListFile> choose_code_list(Host& host, const QString& caption, const QString& refusal);

/// An .xls or .xlsx file to read. A missing file is refused.
std::optional<QString> choose_workbook_to_import(Host& host, const QString& caption);

/// An .xls or .xlsx file to write.
std::optional<QString> choose_workbook_to_export(Host& host);

} // namespace teskar
