#pragma once

#include "output/import_xml.h"

namespace teskar {

/// The import file of one paper invoice. The buyer and the remark are those of the document's first line.
ImportFile gen_single_xml(DocumentLines document, const XmlRun& run);

} // namespace teskar
