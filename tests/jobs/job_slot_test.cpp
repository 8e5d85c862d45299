/*
 * Jobs run in a JobSlot on a thread of their own, while their messages reach the receiver in the
 * test's thread as it processes events. What a job throws arrives as its last message.
 */
#include "jobs/job_slot.h"
#include "support/testing.h"

#include <QCoreApplication>

#include <atomic>

namespace teskar::test {
namespace {

using testing::ElementsAre;

// Blocks until the next event, so the end of a job must bring one, or this would wait for good.
void run_until_idle(const JobSlot& slot)
{
    while (slot.busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

TEST(JobSlot, DeliversInOrderEvenWhileAReceiverShowsABox)
{
    JobSlot slot;
    QStringList handled;
    std::atomic<bool> all_sent = false;
    const auto job = [&](MessageSink& sink) -> WorkerMessage {
        sink.notice("first");
        sink.notice("second");
        all_sent = true;
        throw Refusal("refused");
    };
    slot.start(WorkerJob::full_template, job, &slot, [&](const WorkerMessage& message) {
        // Holds "first" until everything has been sent, so that the events processed below could
        // bring "second" in too early.
        while (!all_sent)
            QThread::yieldCurrentThread();
        if (message.text == "first")
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        handled << message.text;
    });
    EXPECT_TRUE(slot.list_job_running());
    EXPECT_EQ(error_of<Refusal>([&] { slot.start(WorkerJob::organize, job, &slot, {}); }), busy_text);
    run_until_idle(slot);
    EXPECT_THAT(handled, ElementsAre("first", "second", "refused"));
}

TEST(JobSlot, AFinalMessageMayStartTheNextJob)
{
    JobSlot slot;
    QString trace;
    const auto failing = [](MessageSink&) -> WorkerMessage { throw Error("broken"); };
    slot.start(WorkerJob::custom_template, failing, &slot, [&](const WorkerMessage&) {
        // Started from inside the last message, so the slot must already be free when it delivers
        // that.
        slot.start(WorkerJob::organize, failing, &slot, [&](const WorkerMessage& message) { trace = message.text; });
    });
    run_until_idle(slot);
    EXPECT_THAT(trace, testing::AllOf(Holds("job_slot_test.cpp:"), Holds("broken")));
}

TEST(JobSlot, StoppingWaitsForTheJobAndDropsItsMessages)
{
    JobSlot slot;
    bool ended = false;
    const auto endless = [&](MessageSink& sink) {
        while (!sink.stop_requested())
            QThread::yieldCurrentThread();
        ended = true;
        return WorkerMessage();
    };
    slot.start(WorkerJob::auto_invoice, endless, &slot, [](const WorkerMessage&) { ADD_FAILURE(); });
    slot.stop();
    // Would deliver a message still queued after the stop, and so fail the test.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ended && !slot.busy());
}

} // namespace
} // namespace teskar::test
