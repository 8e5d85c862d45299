#include "jobs/runthread.h"

namespace teskar {

Runthread::Runthread(Job job) : job_(std::move(job))
{
    qRegisterMetaType<WorkerMessage>();
}

Runthread::~Runthread()
{
    requestInterruption();
    wait();
}

void Runthread::run()
{
    emit _signal(guarded_job("{trace}", [this] { return job_(*this); }));
}

void Runthread::send(const WorkerMessage& message)
{
    emit _signal(message);
}

bool Runthread::stop_requested() const
{
    return isInterruptionRequested();
}

} // namespace teskar
