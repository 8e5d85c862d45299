#pragma once

#include "invoice/organize.h"

// The two jobs that take a template to priced documents. Each returns its final message and never throws.
// The lines go to organizing in memory, so a list that is refused never reaches table `main`.
namespace teskar {

WorkerMessage read_data_to_db(const ListJob& job, MessageSink& sink);
WorkerMessage read_simple_data_to_db(const ListJob& job, MessageSink& sink);

} // namespace teskar
