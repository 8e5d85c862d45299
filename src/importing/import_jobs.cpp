/*
 * Runs the two list imports, which differ only in their reader: the whole list is read and checked
 * before organizing starts, and the wrappers around both steps turn failures into the job's final
 * message.
 */
#include "importing/import_jobs.h"

#include "importing/read_list.h"
#include "storage/database.h"

namespace teskar {

WorkerMessage read_data_to_db(const ListJob& job, MessageSink& sink)
{
    return guarded_job("read_data_to_db error:traceback:\n{trace}", [&] {
        return telling_held_database(list_not_imported, [&] {
            return organize_data(read_full_list(job.folder, job.settings, sink), job, sink);
        });
    });
}

WorkerMessage read_simple_data_to_db(const ListJob& job, MessageSink& sink)
{
    return guarded_job("read_simple_data_to_db error:traceback:\n{trace}", [&] {
        return telling_held_database(list_not_imported, [&] {
            return organize_data(read_simple_list(job.folder, job.settings, sink), job, sink);
        });
    });
}

} // namespace teskar
