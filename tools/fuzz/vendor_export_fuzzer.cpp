/*
 * Runs one of four vendor list readers on each input, in a folder and database made once and kept
 * for later runs.
 */
#include "codes/vendor_goods.h"
#include "customers/vendor_lists.h"
#include "fuzzer.h"
#include "input_file.h"
#include "storage/database.h"
#include "storage/schema.h"

namespace teskar {
namespace {

ProgramFolder folder_with_database()
{
    const ProgramFolder folder(scratch_dir());
    database_init(folder.database());
    return folder;
}

} // namespace

/// The first byte picks the reader; the rest is the file.
void fuzz(const QByteArray& input)
{
    static const ProgramFolder folder = folder_with_database();
    if (input.isEmpty())
        return;
    const QString path = input_file(input.mid(1));
    // Two bits choose: a first byte of 6 gives 6 & 3 = 2, so read_hx_spbm runs.
    switch (input.front() & 3) {
    case 0:
        read_hx_khbm(path);
        return;
    case 1:
        read_bw_khbm(path);
        return;
    case 2:
        read_hx_spbm(folder, path);
        break;
    default:
        read_bw_spbm(folder, path);
    }
    // Rows left in spbm would otherwise make a run depend on earlier inputs.
    Database(folder.database()).run("DELETE FROM spbm");
}

} // namespace teskar
