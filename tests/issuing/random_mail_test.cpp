#include "base/text.h"
#include "issuing/auto_invoice.h"
#include "issuing/mail_jobs.h"
#include "support/fake_clock.h"
#include "support/invoice_request.h"
#include "support/invoicing_software.h"
#include "support/mail_server.h"
#include "support/pdf_services.h"
#include "support/testing.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>

#include <iostream>
#include <map>
#include <random>

// The mail jobs against a mail server that refuses, drops or stalls at random steps, with the user's stops, kills
// and restarts between, each run drawn from a seed of its own. TESKAR_SEED=N starts at seed N, TESKAR_RUNS=N sets
// how many runs there are, so that TESKAR_SEED=N TESKAR_RUNS=1 repeats one that failed.
namespace teskar::test {
namespace {

using namespace std::chrono_literals;

/// Stands for the end of the program: nothing in the jobs catches it.
struct Killed {};

/// The servers, shared by the runs: each run mails addresses of its own.
struct Services {
    Installation installation;
    PdfServices pdfs{installation};
    MailServer mail{"planned"};
};

/// A few invoices, some downloaded and some still to be, and the commands that the user gives on them at random:
/// 自动下载+发邮件, 自动发邮件, and 发送邮件 copies, of mailed invoices to the firm's own mailbox or of an unmailed
/// one to its buyer. At the end, the user mails what is left, saying 是 to every question, on a server that serves
/// well.
class Scenario {
public:
    Scenario(Services& services, quint64 seed) : services_(services), seed_(seed), random_(seed)
    {
        for (int djh = 1, count = between(2, 4); djh <= count; ++djh) {
            const InvoiceRequest request{.djh = QString::number(djh), .email = fill("b{}-{}@buyer.test", seed, djh)};
            if (chance(0.5)) {
                request.log_as_downloaded(folder_, fill("9000000{}", djh));
            } else {
                request.generate(folder_);
                software_.issue(request.file_name());
            }
            buyers_[request.serial()] = request.email;
        }
        clock_.on_pause = [this](std::chrono::milliseconds) { maybe_kill(); };
    }

    /// What went wrong, if anything.
    QStringList play()
    {
        for (int command = between(3, 8); command > 0; --command)
            give_a_command();
        calm_ = true;
        services_.mail.plan({});
        for (int round = 0; round < 3; ++round) {
            download_and_mail();
            mail_pending();
        }
        expect_each_buyer_mailed_once();
        if (!problems_.isEmpty())
            problems_ << "the run:" << journal_;
        return problems_;
    }

private:
    struct Sink final : MessageSink {
        explicit Sink(Scenario& scenario) : scenario(scenario) {}
        void send(const WorkerMessage& message) override
        {
            scenario.journal_ << "  " + message.text;
            scenario.maybe_kill();
        }
        bool stop_requested() const override { return stop_after && since.elapsed() >= *stop_after; }

        Scenario& scenario;
        QElapsedTimer since;
        std::optional<qint64> stop_after; ///< when the user clicks 结束, in ms of real time
    };

    bool chance(double probability) { return std::bernoulli_distribution(probability)(random_); }
    int between(int fewest, int most) { return std::uniform_int_distribution(fewest, most)(random_); }

    void maybe_kill()
    {
        if (!calm_ && chance(0.06)) {
            journal_ << "killed";
            throw Killed{};
        }
    }

    PdfLogin login() const { return make_pdf_login("shop", "abc123", services_.installation); }
    std::vector<LoggedInvoice> pending() const { return InvoiceLog(folder_.database()).pending_invoices(); }

    /// The user's answer to the question before mails of unknown fate: 是 now and then.
    QSet<QString> answer(std::span<const LoggedInvoice> uncertain)
    {
        QSet<QString> resend;
        if (uncertain.empty())
            return resend;
        const bool yes = calm_ || chance(0.3);
        for (const LoggedInvoice& invoice : uncertain) {
            if (yes) {
                resend.insert(invoice.fpqqlsh);
                ++said_yes_[invoice.fpqqlsh];
            }
        }
        journal_ << fill("asked about {} invoices: {}", uncertain.size(), yes ? "是" : "否");
        return resend;
    }

    /// The invoices whose PDF is there, mailed or not.
    std::vector<LoggedInvoice> downloaded(bool mailed)
    {
        InvoiceLog log(folder_.database());
        std::vector<LoggedInvoice> found;
        for (const auto& [serial, buyer] : buyers_) {
            const std::optional<LoggedInvoice> invoice = log.find(serial);
            if (invoice && !invoice->invoice_number.isEmpty() && QFileInfo::exists(folder_.path(invoice->pdf_path())) &&
                log.is_mailed(serial) == mailed)
                found.push_back(*invoice);
        }
        return found;
    }

    void give_a_command()
    {
        const char* steps[] = {"",
                               "refuses-greeting",
                               "hangs-up",
                               "refuses-login",
                               "refuses-rcpt",
                               "refuses-data",
                               "drops-at-data",
                               "garbled-verdict",
                               "stalls-at-rcpt",
                               "stalls-at-data",
                               "drops-at-quit"};
        QStringList plan;
        for (int connection = between(0, 3); connection > 0; --connection) {
            const QString step = steps[between(0, std::size(steps) - 1)];
            plan << (step.startsWith("stalls") ? fill("{} {}", step, between(1, 20) / 10.0) : step);
        }
        services_.mail.plan(plan);
        journal_ << "the server: " + plan.join(", ");
        switch (between(0, 3)) {
        case 0:
            return download_and_mail();
        case 1:
            return mail_pending();
        case 2:
            // A copy for the firm's own records of what the buyers have had.
            if (const std::vector<LoggedInvoice> mailed = downloaded(true); !mailed.empty()) {
                return copy(std::vector(mailed.begin(), mailed.begin() + between(1, int(mailed.size()))),
                            fill("copy-{}@firm.test", seed_));
            }
            return;
        default:
            // The one invoice, sent to its buyer by hand.
            if (const std::vector<LoggedInvoice> unmailed = downloaded(false); !unmailed.empty()) {
                const LoggedInvoice& invoice = unmailed.at(between(0, int(unmailed.size()) - 1));
                return copy({invoice}, invoice.email);
            }
        }
    }

    void download_and_mail()
    {
        run("自动下载+发邮件", [&](MessageSink& sink) {
            context_.resend_uncertain = answer(uncertain_mails_of_results(folder_));
            return auto_invoice(context_, services_.installation, login(), sink);
        });
    }

    void mail_pending()
    {
        run("自动发邮件", [&](MessageSink& sink) {
            const std::vector<LoggedInvoice> invoice_list = pending();
            context_.resend_uncertain = answer(uncertain_mails_among(folder_, invoice_list));
            return auto_send_invoice_email(context_, invoice_list, sink);
        });
    }

    void copy(const std::vector<LoggedInvoice>& selected, const QString& email)
    {
        run("发送邮件 to " + email, [&](MessageSink& sink) {
            context_.resend_uncertain = answer(uncertain_mails_among(folder_, selected));
            return send_invoice_email(context_, selected, email, sink);
        });
    }

    void run(const QString& command, const std::function<WorkerMessage(MessageSink&)>& job)
    {
        Sink sink(*this);
        sink.since.start();
        if (!calm_ && chance(0.15))
            sink.stop_after = between(0, 1500);
        journal_ << command + (sink.stop_after ? fill(", 结束 after {} ms", *sink.stop_after) : QString());
        try {
            journal_ << "  closing: " + job(sink).text;
        } catch (const Killed&) {
        }
    }

    void expect_each_buyer_mailed_once()
    {
        const std::vector<ReceivedMail> mails = services_.mail.mails();
        InvoiceLog log(folder_.database());
        for (const auto& [serial, buyer] : buyers_) {
            const std::optional<LoggedInvoice> invoice = log.find(serial);
            int reached = 0;
            bool taken = false;
            for (const ReceivedMail& mail : mails) {
                if (mail.to == buyer && mail.attachment_names.contains(invoice->pdf_name()) &&
                    mail.verdict != "refused") {
                    ++reached;
                    taken = taken || mail.verdict == "taken";
                }
            }
            if (reached > 1 + said_yes_[serial])
                problems_ << fill("{} reached its buyer {} times, and the user said 是 {} times", serial, reached,
                                  said_yes_[serial]);
            if (log.is_mailed(serial) && !taken)
                problems_ << fill("{} is recorded as mailed, but no server took it for its buyer", serial);
            if (!log.is_mailed(serial))
                problems_ << serial + " is not mailed at the end";
        }
    }

    Services& services_;
    const quint64 seed_;
    std::mt19937_64 random_;
    ScratchFolder folder_;
    FakeClock clock_;
    InvoicingSoftware software_{folder_};
    MailContext context_{
        folder_, clock_, {"shop@example.com", MailServer::host, "465", MailServer::password, "发票", "见附件"}};
    std::map<QString, QString> buyers_; ///< the buyer's address of each invoice, by serial
    std::map<QString, int> said_yes_;   ///< how often the user said 是 to mailing the invoice again
    bool calm_ = false;
    QStringList problems_;
    QStringList journal_;
};

TEST(RandomMail, NoBuyerGetsAnInvoiceTwiceUnaskedAndNoneIsMailedThatNoServerTook)
{
    Services services;
    const quint64 first_seed = qEnvironmentVariableIsSet("TESKAR_SEED")
                                   ? qEnvironmentVariable("TESKAR_SEED").toULongLong()
                                   : QRandomGenerator::system()->generate64() >> 16;
    const int runs = qEnvironmentVariableIsSet("TESKAR_RUNS") ? qEnvironmentVariableIntValue("TESKAR_RUNS") : 25;
    int failed = 0;
    for (quint64 seed = first_seed; seed < first_seed + quint64(runs); ++seed) {
        std::cout << "TESKAR_SEED=" << seed << " TESKAR_RUNS=1" << std::endl;
        if (const QStringList problems = Scenario(services, seed).play(); !problems.isEmpty()) {
            if (++failed <= 3)
                ADD_FAILURE() << "TESKAR_SEED=" << seed << " TESKAR_RUNS=1:\n" << problems.join('\n');
        }
    }
    EXPECT_EQ(failed, 0) << "of " << runs << " runs from TESKAR_SEED=" << first_seed;
}

} // namespace
} // namespace teskar::test
