// Plays the invoicing software on the exchange folders of a program folder, a second at a time, until it is ended:
//
//   invoicing_software FOLDER [--seconds N] [--result-after-move N | --in-two-pieces N [--readable-first-piece] |
//                             --never-writes] [--text] [--no-last-line-end] [--appends] [--refuse REASON [--refusals
//                             N]]
//                             [--other-form-refuses REASON]
//
// It takes each request from 导入文件 in turn and files it in 备份文件 N seconds later (1 by default). Its result
// is written before that, or only N seconds after the move, or begun before the move and finished N seconds after it,
// or never. The first piece holds half of what comes before the message or the outcome digit, or with
// --readable-first-piece the whole response without the end of the file. The result is in the XML form unless --text
// is given, without a line end after its last line with --no-last-line-end, and added below what its file holds with
// --appends. It issues the request unless --refuse gives a reason: for every request, or for the first N that it
// reads. With --other-form-refuses an issued result comes with a refusal in the other form. Every step goes to the
// standard output.

#include "base/encoding.h"
#include "base/text.h"
#include "support/invoicing_software.h"

#include <QCoreApplication>
#include <QDateTime>

#include <iostream>
#include <thread>

namespace teskar::test {
namespace {

using Plan = SlowInvoicingSoftware::Plan;

void say(const QString& line)
{
    std::cout << QDateTime::currentDateTime().toString("HH:mm:ss ").toStdString() << line.toStdString() << std::endl;
}

struct Options {
    Plan plan{.seconds = 1};
    bool ends_last_line = true;
    bool appends = false;
    std::optional<int> refusals; ///< how many requests are refused, if not all
};

/// Nothing if the arguments make no sense.
std::optional<Options> options_of(QStringList arguments)
{
    Options options;
    Plan& plan = options.plan;
    while (!arguments.isEmpty()) {
        const QString option = arguments.takeFirst();
        if (option == "--text") {
            plan.form = InvoicingSoftware::Form::text;
            continue;
        }
        if (option == "--readable-first-piece") {
            plan.piece = Plan::Piece::response;
            continue;
        }
        if (option == "--never-writes") {
            plan.writing = Plan::Writing::never;
            continue;
        }
        if (option == "--no-last-line-end") {
            options.ends_last_line = false;
            continue;
        }
        if (option == "--appends") {
            options.appends = true;
            continue;
        }
        if (arguments.isEmpty())
            return std::nullopt;
        const QString value = arguments.takeFirst();
        if (option == "--refuse") {
            plan.failure = value;
            continue;
        }
        if (option == "--other-form-refuses") {
            plan.other_form_failure = value;
            continue;
        }
        bool number = false;
        const int seconds = value.toInt(&number);
        if (!number || seconds < 0)
            return std::nullopt;
        if (option == "--seconds") {
            plan.seconds = seconds;
        } else if (option == "--refusals") {
            options.refusals = seconds;
        } else if (option == "--result-after-move" || option == "--in-two-pieces") {
            plan.writing = option == "--in-two-pieces" ? Plan::Writing::in_two_pieces : Plan::Writing::after_the_move;
            plan.late_seconds = seconds;
            plan.first_piece = 0.5;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

} // namespace
} // namespace teskar::test

int main(int argc, char* argv[])
{
    using namespace teskar;
    using namespace teskar::test;
    use_utf8_file_names();
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    auto options = arguments.isEmpty() ? std::nullopt : options_of(arguments.mid(1));
    if (!options) {
        std::cerr << "invoicing_software FOLDER [--seconds N] [--result-after-move N | --in-two-pieces N "
                     "[--readable-first-piece] | --never-writes] [--text] [--no-last-line-end] [--appends] "
                     "[--refuse REASON [--refusals N]] [--other-form-refuses REASON]\n";
        return 2;
    }
    InvoicingSoftware software{ProgramFolder(arguments.first())};
    software.ends_last_line = options->ends_last_line;
    software.appends = options->appends;
    SlowInvoicingSoftware slow(software, [&](const QString&) {
        Plan plan = options->plan;
        if (options->refusals && (*options->refusals)-- <= 0)
            plan.failure.clear();
        return plan;
    });
    slow.log = say;
    say("watching " + QDir::toNativeSeparators(software.folder().import_dir()));
    for (qsizetype repeats = 0;; std::this_thread::sleep_for(std::chrono::seconds(1))) {
        slow.second();
        for (; repeats < slow.repeats.size(); ++repeats)
            say("REPEAT: " + slow.repeats[repeats]);
    }
}
