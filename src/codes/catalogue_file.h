#pragma once

#include "base/value.h"

#include <QByteArray>

#include <vector>

namespace teskar {

/// One entry of the catalogue file. Each field is a text as it stands there, or nothing for an empty element.
struct CatalogueEntry {
    Value spbm;   ///< the code
    Value spmc;   ///< the name of the goods or service
    Value spbmjc; ///< the short name
    Value zzssl;  ///< 增值税税率: the rate text
    Value gjz;    ///< 关键字: keywords
    Value hzx;    ///< 汇总项: "N" unless the entry only sums up others
    Value pid;    ///< the code of the parent entry
};

/// The entries of a catalogue file that are no summary items, in its order. The file is read in the encoding that its
/// byte-order mark or declaration names, and else as GBK or UTF-8 (`read_text`). Throws a Refusal if it does not
/// decode so, XmlEndsEarly if it is blank, holds no element or was cut off, XmlGoesOn if more follows the document,
/// and Error if it is not well-formed otherwise, or if some entry lacks one of its elements.
std::vector<CatalogueEntry> read_catalogue_entries(const QByteArray& xml);

} // namespace teskar
