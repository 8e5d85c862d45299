#pragma once

#include "base/program_folder.h"
#include "sheets/sheet.h"

#include <QStringList>

namespace teskar {

/// One of the two workbooks in the program folder in which users type their sales lists.
struct ListTemplate {
    QString file_name;
    QString sheet_name;
    QStringList head;   ///< the captions of the first row
    QString unreadable; ///< the message for a file that is no such template

    static ListTemplate full();
    static ListTemplate simple();

    QString path(const ProgramFolder& folder) const { return folder.path(file_name); }

    /// The sheet of the list. Throws a Refusal if the file is missing or unreadable, or its captions have been changed.
    Sheet open(const ProgramFolder& folder) const;
};

} // namespace teskar
