#include "base/console.h"

#include <cstdio>

namespace teskar {

void print_line(const QString& line)
{
    std::puts(line.toUtf8().constData());
}

} // namespace teskar
