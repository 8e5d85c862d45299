#pragma once

#include <QString>

namespace teskar {

/// Puts the text on the system clipboard. From another thread, the call is queued to the interface thread.
void set_clipboard(const QString& text);

} // namespace teskar
