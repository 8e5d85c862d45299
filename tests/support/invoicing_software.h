#pragma once

#include "base/program_folder.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

namespace teskar::test {

/// Plays the invoicing software: it takes a request from 导入文件, writes its result to 回写文件 and then moves the
/// request to 备份文件. Invoices have the code 044001900111 and are numbered from 00000001.
class InvoicingSoftware {
public:
    enum class Form { xml, text };

    explicit InvoicingSoftware(const ProgramFolder& folder);

    /// Takes every waiting request, in the order of their names, and returns how many there were.
    int issue_waiting();
    /// Takes the request of that file name: answers it, then files it away.
    void issue(const QString& file_name);
    /// Reads the request and writes its result, the first half of taking it.
    void answer(const QString& file_name) { answer(file_name, read(file_name)); }
    /// The request as it lies in 导入文件.
    QByteArray read(const QString& file_name) const;
    /// Writes the result of a request that was read before.
    void answer(const QString& file_name, const QByteArray& request) { write(result_of(file_name, request)); }

    /// A result as it is written into 回写文件.
    struct Result {
        QString path;
        QByteArray bytes;
        /// Of `bytes`, those that the file held before, below which this result is added.
        qsizetype kept = 0;
    };
    /// The result of a request that was read before, as the software is set now. It counts as answered.
    Result result_of(const QString& file_name, const QByteArray& request);
    /// A refusal in that form, which counts for nothing.
    Result refusal_of(const QString& file_name, const QByteArray& request, Form form, const QString& reason) const;
    /// Writes the result whole, or only its first bytes (after those it is added below), as while it is being written.
    /// Each write changes the time of the file, as the seconds that a real software takes would.
    void write(const Result& result, std::optional<qsizetype> size = std::nullopt) const;
    /// Moves the request to 备份文件, the second half.
    void file_away(const QString& file_name);
    /// The names of the requests in 导入文件, in the order in which they are taken.
    QStringList waiting() const;
    const ProgramFolder& folder() const { return folder_; }

    // How the next requests are answered.
    Form form = Form::xml;
    QString failure;       ///< the reason for not issuing; empty to issue
    int failure_digit = 0; ///< the outcome digit of a failure in the text form
    /// If not empty, an issued result holds first a refusal for this reason, as a software that tried again does.
    QString earlier_failure;
    QString open_date = "20240102";
    QString check_code = "12345678901234567890"; ///< that of 百望 has 18 characters
    /// Whether a result ends with a line end after its last line.
    bool ends_last_line = true;
    /// Whether each result is added below what its file holds, in place of replacing it.
    bool appends = false;

    /// The names of the requests answered so far, and of those issued.
    QStringList taken;
    QStringList issued;

private:
    Result make(const QString& file_name, const QByteArray& request, Form form, const QString& reason, int digit,
                const QString& number) const;

    ProgramFolder folder_;
    int issued_ = 0;
};

/// The invoicing software as it works beside a tax device: it reads a request, takes seconds to issue it, writes its
/// result and files the request away. The request stays in 导入文件 meanwhile. As its plan says, it may also write
/// the result only after it has filed the request away, or begin to write it before and finish after, and an issued
/// result may come with a refusal in the other form. It moves on by the seconds that the test lets pass, and issues
/// once for each hand-off: a request that the batch takes back while it is being issued is answered but not filed
/// away, and if the batch hands it over again, that is a new request to read. A request that it has issued before is
/// answered "当前单据已开具", as a real one does.
class SlowInvoicingSoftware {
public:
    /// How the software deals with the request that it has just read.
    struct Plan {
        /// Where the result is written: all before the request is filed away, all after, the first piece before and
        /// the rest after, or nowhere at all.
        enum class Writing { before_the_move, after_the_move, in_two_pieces, never };

        int seconds = 0; ///< from reading the request to filing it away
        InvoicingSoftware::Form form = InvoicingSoftware::Form::xml;
        QString failure; ///< empty to issue
        int failure_digit = 0;
        Writing writing = Writing::before_the_move;
        int late_seconds = 0;   ///< from filing the request away to what is written after
        double first_piece = 0; ///< of the bytes of the result before it can be read, the share written first
        /// What the first piece holds: a share of what comes before the response can be read (`first_piece`); the
        /// whole first response, up to the end of its message in the XML form or all of its line but the line end in
        /// the text form; all that makes the result whole, but for a last line end, or with a blank line after it
        /// where it has one; or something whole that makes no sense, which the rest replaces.
        enum class Piece { part, response, whole, garbage } piece = Piece::part;
        QString other_form_failure; ///< if not empty, an issued result comes with this refusal in the other form
        QString earlier_failure;    ///< if not empty, an issued result holds first a refusal for this reason
    };

    /// Each request takes from `fewest_seconds` to `most_seconds`, at random, and is answered as `software` is set
    /// when the request is read.
    SlowInvoicingSoftware(InvoicingSoftware& software, int fewest_seconds, int most_seconds);
    /// Each request is dealt with as `plan` says for its name.
    SlowInvoicingSoftware(InvoicingSoftware& software, std::function<Plan(const QString&)> plan);

    /// One second passes. When it is idle and polling, the software reads the next waiting request.
    void second();
    /// Looks at 导入文件 and 备份文件 between two seconds, and so notices at once that the batch has taken back the
    /// request that it is issuing. The batch calls nothing here: a test lets it look whenever the batch logs a line.
    void look();
    /// Does at once what it would do next for the request that it is issuing, as if its seconds had passed: a test
    /// lets it do so between any two steps of a batch.
    void answer_now();
    /// Whether it has read a request and not yet written all of its result.
    bool busy() const { return issuing_.has_value(); }

    /// How often it has read the request of that name.
    int takes(const QString& name) const { return takes_.value(name); }
    /// One line for each time that it read a request again which it had issued, though the batch could have known:
    /// the batch handed it over again after that answer, or within `longest_wait` of taking it back. A batch that
    /// takes back a request that the software has neither filed away nor begun to answer, and gives up waiting for an
    /// answer `longest_wait` later, cannot know of one that comes after that, nor of one that never comes. Nor can it
    /// tell such a late answer from the answer to its next hand-over: if the software issues that one and writes
    /// nothing before it files it away, the batch is left with the late answer alone.
    QStringList repeats;

    /// Whether it looks at 导入文件 at all, as when its batch import has been started.
    bool polling = true;
    /// Told of every step, if set.
    std::function<void(const QString&)> log;

private:
    struct Issuing {
        QString name;
        QByteArray request;
        int seconds_left;
        Plan plan;
        std::optional<int> late_left;  ///< once the request is filed away, the seconds until the rest is written
        std::optional<int> taken_back; ///< the second at which it noticed the take-back
        /// Whether the batch took the request back before it was filed away and before anything of its result was
        /// written.
        bool taken_back_untouched = false;
        std::optional<InvoicingSoftware::Result> result;
        bool written = false;
        bool written_before_the_move = false;
        /// Whether, since the batch handed it over, the answer to an earlier reading came too late to be told from
        /// the answer to this one.
        bool after_late_answer = false;
    };

    void read_next();
    /// The batch has taken back the request that it is issuing.
    void taken_back();
    /// Files the request away, and writes what comes before.
    void finish();
    /// Writes what comes after.
    void write_late();
    /// Writes the result whole, or its first piece, as the plan says.
    void write_result(bool whole);
    void done();
    void say(const QString& step) const;

    InvoicingSoftware& software_;
    std::function<Plan(const QString&)> plan_;
    std::optional<Issuing> issuing_;
    int now_ = 0;
    QMap<QString, int> takes_;
    /// The issued requests, each with whether the batch could not have known of its last answer when it handed the
    /// request over again.
    QMap<QString, bool> issued_;
    /// The requests for which the answer to a reading came `longest_wait` after their take-back, once the batch had
    /// handed them over again, and which the software has not read since.
    QSet<QString> late_answers_;
};

} // namespace teskar::test
