/*
 * Deletes through `remove_file` and turns its Error into a Refusal, so each caller chooses the
 * text shown.
 */
#include "output/old_files.h"

#include "base/error.h"
#include "base/files.h"

namespace teskar {

void remove_old_file(const QString& path, const QString& in_use)
{
    try {
        remove_file(path);
    } catch (const Error&) {
        throw Refusal(in_use);
    }
}

} // namespace teskar
