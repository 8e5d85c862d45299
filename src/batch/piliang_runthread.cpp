#include "batch/piliang_runthread.h"

#include "batch/run_batch.h"

namespace teskar {

PiliangRunthread::PiliangRunthread(ProgramFolder folder, const Clock& clock, std::unique_ptr<JobLock> lock)
    : lock_(std::move(lock)), thread_([this, folder = std::move(folder), &clock](MessageSink& sink) {
          BatchEnd end = run_batch(folder, clock, sink);
          question_ = std::move(end.question);
          lock_.reset();
          at_work_ = false;
          return end.closing;
      })
{
    qRegisterMetaType<HandedOver>();
    connect(
        &thread_, &Runthread::_signal, this,
        [this](const WorkerMessage& message) {
            if (message.is_final() && question_)
                emit asks(message.text, *question_);
            else
                emit _signal(message.text);
        },
        Qt::DirectConnection);
}

void PiliangRunthread::start()
{
    at_work_ = true;
    thread_.start();
    // QThread reports no failure to start. A thread that did start has cleared the flag before it stops running.
    if (!thread_.isRunning() && at_work_.exchange(false)) {
        lock_.reset();
        throw Error("无法启动后台线程。");
    }
}

} // namespace teskar
