/*
 * Turns an index into the workbook's strings into a value id of one sheet, keeping each string
 * there on first use.
 */
#include "sheets/sheet_source.h"

namespace teskar {

Sheet::ValueId StringIds::at(size_t index)
{
    if (index >= ids_.size())
        throw damaged_workbook("单元格引用了不存在的文本");
    if (ids_[index] == Sheet::ValueId::absent)
        ids_[index] = sheet_.keep(strings_[index]);
    return ids_[index];
}

} // namespace teskar
