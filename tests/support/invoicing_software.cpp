/*
 * Plays the invoicing software for tests: it turns request files in the import folder into GBK
 * result files and moves the requests to the backup folder. InvoicingSoftware does this at once.
 * SlowInvoicingSoftware drives the same object through calls of second(), with one request in hand
 * at a time: read_next takes it, finish answers it after the planned seconds, write_late adds what
 * was held back, and done records what the batch could know. That record lets a later reading of
 * the same request be reported as a repeat.
 */
#include "support/invoicing_software.h"

#include "base/error.h"
#include "base/files.h"
#include "base/gbk.h"
#include "base/text.h"
#include "batch/hand_off.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <tuple>
#include <utility>

namespace teskar::test {
namespace {

constexpr auto invoice_code = "044001900111";

/// The content of the first element of that name, still escaped.
QString content_of(const QString& xml, const QString& name)
{
    // The 2 stands for the angle brackets around the name. An element written as an empty tag, or
    // with attributes, is not found and gives an empty string, as a missing one does.
    const int start = xml.indexOf('<' + name + '>');
    return start < 0 ? QString() : xml.mid(start + name.size() + 2).section("</" + name + '>', 0, 0);
}

/// Of the bytes of a result, how many come before it can be read: up to the end of the message in the XML form, or to
/// the outcome digit in the text form.
qsizetype unreadable_bytes(const QByteArray& result)
{
    static const QByteArray message_end = "</RETURNMSG>";
    static const QByteArray outcome = encode_gbk("开具结果:");
    // One byte short of the end tag's last character, so even a first piece with a share of 1
    // leaves the tag open.
    if (const qsizetype end = result.indexOf(message_end); end >= 0)
        return end + message_end.size() - 1;
    // Ends right before the digit. Each text line that make writes holds this label, so the search
    // finds it.
    return result.indexOf(outcome) + outcome.size();
}

/// The first piece of a result, and the whole of it, as the plan writes them, each after what the result is added
/// below.
std::pair<QByteArray, QByteArray> pieces(const InvoicingSoftware::Result& written,
                                         const SlowInvoicingSoftware::Plan& plan)
{
    using Piece = SlowInvoicingSoftware::Plan::Piece;
    static const QByteArray message_end = "</RETURNMSG>";
    // The earlier contents of the file go in front of both pieces, so only the new part is ever
    // cut.
    const QByteArray before = written.bytes.left(written.kept);
    const QByteArray result = written.bytes.mid(written.kept);
    const bool xml = result.contains(message_end);
    const qsizetype line_end = result.indexOf("\r\n");
    switch (plan.piece) {
    case Piece::part:
        return {before + result.left(qsizetype(plan.first_piece * double(unreadable_bytes(result)))), before + result};
    case Piece::response:
        // Stops after the first answer: at the first message end in XML, before the first line end
        // in text. With an earlier failure in front, that is the failure alone, and the success
        // follows with the second piece.
        return {before + result.left(xml            ? result.indexOf(message_end) + message_end.size()
                                     : line_end < 0 ? result.size()
                                                    : line_end),
                before + result};
    case Piece::garbage:
        // The second piece replaces this line with the real result; it does not follow it.
        return {before + "<business/>\r\n", before + result};
    case Piece::whole:
        break;
    }
    // Even a whole first piece differs from the final contents, by a line end. If XML ends with
    // one, the first piece goes without it; otherwise the second piece gains one.
    if (xml && result.endsWith("\r\n"))
        return {before + result.chopped(2), before + result};
    return {before + result, before + result + "\r\n"};
}

} // namespace

InvoicingSoftware::InvoicingSoftware(const ProgramFolder& folder) : folder_(folder) {}

int InvoicingSoftware::issue_waiting()
{
    // Listed once before any file is moved, so a request that arrives during the loop waits for
    // the next call.
    const QStringList names = waiting();
    for (const QString& name : names)
        issue(name);
    return names.size();
}

QStringList InvoicingSoftware::waiting() const
{
    // Sorted by name, which also decides which request read_next takes first.
    return QDir(folder_.import_dir()).entryList({"*.xml"}, QDir::Files, QDir::Name);
}

void InvoicingSoftware::issue(const QString& file_name)
{
    answer(file_name);
    file_away(file_name);
}

QByteArray InvoicingSoftware::read(const QString& file_name) const
{
    return read_bytes(folder_.import_dir() + '/' + file_name);
}

InvoicingSoftware::Result InvoicingSoftware::result_of(const QString& file_name, const QByteArray& request)
{
    // Only a success uses up a number: the first is 00000001, and a failure in between leaves no
    // gap.
    const QString number = failure.isEmpty() ? QString::number(++issued_).rightJustified(8, '0') : QString();
    taken << file_name;
    if (failure.isEmpty())
        issued << file_name;
    return make(file_name, request, form, failure, failure_digit, number);
}

// Changes no counter and no list, unlike result_of, so a refusal can be written beside a real
// result without counting as a request taken.
InvoicingSoftware::Result InvoicingSoftware::refusal_of(const QString& file_name, const QByteArray& request, Form form,
                                                        const QString& reason) const
{
    return make(file_name, request, form, reason, 0, {});
}

void InvoicingSoftware::write(const Result& result, std::optional<qsizetype> size) const
{
    make_folder(folder_.result_dir());
    // Read before the file is replaced. It is invalid if there was no file, and the new time is
    // then left alone; otherwise a time that is not later than this one is set to one millisecond
    // after it.
    const QDateTime replaced = QFileInfo(result.path).lastModified();
    // The size counts only the new bytes: with 40 kept and a size of 10, the file gets 50.
    replace_file(result.path, size ? result.bytes.left(result.kept + *size) : result.bytes);
    // A real software needs seconds for an answer, and this one none: the same answer again must not look unchanged.
    if (QFile written(result.path); replaced.isValid() && QFileInfo(result.path).lastModified() <= replaced &&
                                    !(written.open(QIODevice::ReadWrite) &&
                                      written.setFileTime(replaced.addMSecs(1), QFileDevice::FileModificationTime)))
        throw Error("cannot set the time of " + result.path);
}

void InvoicingSoftware::file_away(const QString& file_name)
{
    make_folder(folder_.backup_dir());
    // finish relies on this throwing an Error when the request is no longer there.
    move_file(folder_.import_dir() + '/' + file_name, folder_.backup_dir() + '/' + file_name);
}

InvoicingSoftware::Result InvoicingSoftware::make(const QString& file_name, const QByteArray& request_bytes, Form form,
                                                  const QString& reason, int digit, const QString& number) const
{
    QString content;
    if (form == Form::xml) {
        // Only the XML form needs the request's contents, for its serial and its remark. The text
        // form identifies the request by its file name.
        const QString request = decode_gbk_dropping(request_bytes);
        QString fields = fill("<FPQQLSH>{}</FPQQLSH>", content_of(request, "FPQQLSH"));
        // Closes one response and opens another, so a failure stands before the success within one
        // document. The serial is then in the first response only.
        if (reason.isEmpty() && !earlier_failure.isEmpty())
            fields += fill("<RETURNCODE>9999</RETURNCODE><RETURNMSG>{}</RETURNMSG></RESPONSE_COMMON_FPKJ>\r\n"
                           "<RESPONSE_COMMON_FPKJ>",
                           earlier_failure.toHtmlEscaped());
        if (reason.isEmpty()) {
            // The remark is copied as the request holds it, still escaped, so it must not be
            // escaped again. The failure reasons are plain text and are.
            fields += fill("<JQBH>499000000001</JQBH><FP_DM>{}</FP_DM><FP_HM>{}</FP_HM><KPRQ>{}030405</KPRQ>"
                           "<FP_MW>03&lt;7*+/&gt;</FP_MW><JYM>{}</JYM><BZ>{}</BZ>"
                           "<RETURNCODE>0000</RETURNCODE><RETURNMSG>成功</RETURNMSG>",
                           invoice_code, number, open_date, check_code, content_of(request, "BZ"));
        } else {
            fields += fill("<RETURNCODE>9999</RETURNCODE><RETURNMSG>{}</RETURNMSG>", reason.toHtmlEscaped());
        }
        content = fill("<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=\"FPKJ\">\r\n"
                       "<RESPONSE_COMMON_FPKJ>{}</RESPONSE_COMMON_FPKJ>\r\n</business>\r\n",
                       fields);
    } else if (reason.isEmpty()) {
        if (!earlier_failure.isEmpty())
            content = fill("{},开具结果:0,开具失败原因:{}\r\n", file_name, earlier_failure);
        content += fill("{},开具结果:1,对应发票信息:普通发票,{},{}\r\n", file_name, invoice_code, number);
    } else {
        // The digit shows in the text form alone; the XML form gives 9999 for each failure.
        content = fill("{},开具结果:{},开具失败原因:{}\r\n", file_name, digit, reason);
    }
    // Every branch above ends its content with a carriage return and a line feed, and these are
    // the two characters removed.
    if (!ends_last_line)
        content.chop(2);
    const QString path = fill("{}/{}_开票结果.{}", folder_.result_dir(), QFileInfo(file_name).completeBaseName(),
                              form == Form::xml ? "xml" : "txt");
    // Everything before the new content is counted in kept, and that count lets pieces and write
    // cut the new part without touching earlier results.
    const QByteArray earlier = appends && QFileInfo(path).isFile() ? read_bytes(path) : QByteArray();
    return {path, earlier + encode_gbk(content), earlier.size()};
}

// bounded leaves out its upper limit, hence the 1: with 2 and 5 it draws from 0 to 3, giving 2 to
// 5 seconds. The most must not be below the fewest. The other settings are read at each new
// request, so a test may change them between requests.
SlowInvoicingSoftware::SlowInvoicingSoftware(InvoicingSoftware& software, int fewest_seconds, int most_seconds)
    : software_(software), plan_([=, &software](const QString&) {
          return Plan{fewest_seconds + QRandomGenerator::global()->bounded(most_seconds - fewest_seconds + 1),
                      software.form, software.failure, software.failure_digit};
      })
{
}

SlowInvoicingSoftware::SlowInvoicingSoftware(InvoicingSoftware& software, std::function<Plan(const QString&)> plan)
    : software_(software), plan_(std::move(plan))
{
}

void SlowInvoicingSoftware::second()
{
    ++now_;
    // Comes first, so that a request taken back is noted with the second in which it is missed,
    // before anything is written or moved.
    look();
    if (!issuing_ && polling)
        read_next();
    if (!issuing_)
        return;
    // late_left has a value only once finish has run, so it tells the wait for the answer from the
    // wait for the late part.
    if (!issuing_->late_left) {
        // Compares before it counts down, so a plan of 0 seconds answers in the second of the
        // reading. With 3 seconds, a request read in second 1 is answered in second 4.
        if (issuing_->seconds_left-- <= 0)
            finish();
    } else if (--*issuing_->late_left <= 0) {
        write_late();
    }
}

void SlowInvoicingSoftware::look()
{
    // Once noted, the time of taking back stays as it is, even if the request returns to the
    // folder.
    if (!issuing_ || issuing_->taken_back)
        return;
    // Once filed away, a request taken back leaves 备份文件.
    const bool there = issuing_->late_left ? QFile::exists(software_.folder().backup_dir() + '/' + issuing_->name)
                                           : software_.waiting().contains(issuing_->name);
    if (!there)
        taken_back();
}

void SlowInvoicingSoftware::taken_back()
{
    issuing_->taken_back = now_;
    // True only if the software had neither filed the request nor written a byte of its result by
    // then.
    issuing_->taken_back_untouched = !issuing_->late_left && !issuing_->written;
}

// Skips the rest of the current wait without moving the clock. Each call does one step, so a plan
// with a late part needs a second call for it.
void SlowInvoicingSoftware::answer_now()
{
    look();
    if (issuing_ && !issuing_->late_left)
        finish();
    else if (issuing_)
        write_late();
}

void SlowInvoicingSoftware::read_next()
{
    const QStringList waiting = software_.waiting();
    if (waiting.isEmpty())
        return;
    const QString& name = waiting.first();
    ++takes_[name];
    // contains has to come first, as looking up a missing name with brackets would add it. A
    // stored true means that the batch could not know of the issue, and the new reading is then no
    // repeat.
    if (issued_.contains(name) && !issued_[name])
        repeats << fill("{} read a {}th time at second {}, though issued before", name, takes_[name], now_);
    // A request issued before is refused at once.
    const Plan plan = issued_.contains(name) ? Plan{.failure = "当前单据已开具"} : plan_(name);
    // The contents are read now, so the answer can still be made after the batch has taken the
    // file away.
    issuing_ = Issuing{name, software_.read(name), plan.seconds, plan, std::nullopt, std::nullopt};
    // remove tells whether the name was there and clears it, so the mark counts for this one
    // reading.
    issuing_->after_late_answer = late_answers_.remove(name);
    say(fill("read {} (reading number {})", name, takes_[name]));
}

void SlowInvoicingSoftware::write_result(bool whole)
{
    // Needs the result that finish has stored.
    const Plan& plan = issuing_->plan;
    const InvoicingSoftware::Result& result = *issuing_->result;
    const auto [first, all] = pieces(result, plan);
    // A first piece that was all of it, as a text line that ends without a line end, has nothing after it.
    if (whole && plan.writing == Plan::Writing::in_two_pieces && first == all) {
        say("wrote nothing more of " + result.path);
        return;
    }
    // A software that adds its result below the earlier ones has not written yet while its first piece adds nothing:
    // the file keeps its bytes and its time.
    if (!whole && result.kept > 0 && first.size() == result.kept) {
        say("wrote nothing yet of " + result.path);
        return;
    }
    // Has to be taken before written is set below, or the twin would never be due.
    const bool first_bytes = !issuing_->written;
    software_.write({result.path, whole ? all : first});
    issuing_->written = true;
    say(whole ? "wrote " + result.path : fill("wrote {} of the {} bytes of {}", first.size(), all.size(), result.path));
    // The twin comes whole with the first bytes of the result.
    if (plan.other_form_failure.isEmpty() || !plan.failure.isEmpty() || !first_bytes)
        return;
    const auto other =
        plan.form == InvoicingSoftware::Form::xml ? InvoicingSoftware::Form::text : InvoicingSoftware::Form::xml;
    // The other form has another file extension, so the refusal lies beside the result and does
    // not replace it.
    const InvoicingSoftware::Result refusal =
        software_.refusal_of(issuing_->name, issuing_->request, other, plan.other_form_failure);
    software_.write(refusal);
    say("wrote the refusal " + refusal.path);
}

void SlowInvoicingSoftware::finish()
{
    using Writing = Plan::Writing;
    const Plan& plan = issuing_->plan;
    // result_of reads these four from the shared software, so the plan's values are lent to it for
    // one call. Without putting them back, one request's failure would carry over to the plans of
    // the next, which the first constructor copies from here.
    const auto set = std::tuple(software_.form, software_.failure, software_.failure_digit, software_.earlier_failure);
    software_.form = plan.form;
    software_.failure = plan.failure;
    software_.failure_digit = plan.failure_digit;
    software_.earlier_failure = plan.earlier_failure;
    issuing_->result = software_.result_of(issuing_->name, issuing_->request);
    std::tie(software_.form, software_.failure, software_.failure_digit, software_.earlier_failure) = set;

    // A result in two pieces puts only its first piece here. The remaining ways of writing leave
    // the file alone until after the move, or for good.
    if (plan.writing == Writing::before_the_move || plan.writing == Writing::in_two_pieces)
        write_result(plan.writing == Writing::before_the_move);
    // Kept apart from written, which the late part may still set.
    issuing_->written_before_the_move = issuing_->written;
    // A request already taken back is still answered, as the software has read it; only the move
    // is left out.
    if (!issuing_->taken_back) {
        try {
            software_.file_away(issuing_->name);
            say("filed " + issuing_->name + " in 备份文件");
        } catch (const Error&) {
            // The batch has taken the request back since the last look.
            taken_back();
        }
    }
    if (issuing_->taken_back)
        say(issuing_->name + " was taken back");
    if (plan.writing == Writing::before_the_move || plan.writing == Writing::never)
        return done();
    // Any value, even 0, makes the request wait for its late part, which comes with the next
    // second at the earliest.
    issuing_->late_left = plan.late_seconds;
}

void SlowInvoicingSoftware::write_late()
{
    write_result(true);
    done();
}

void SlowInvoicingSoftware::done()
{
    // Empties issuing_ and goes on with a copy, so the next second can read another request.
    const Issuing finished = *std::exchange(issuing_, std::nullopt);
    // Is 0 for a request that was not taken back, which then cannot be too late.
    const auto since = now_ - finished.taken_back.value_or(now_);
    // Takes three things together: the request was taken back untouched, more than longest_wait
    // has passed since, and it lies in the import folder again.
    const bool too_late =
        finished.taken_back_untouched && since > longest_wait.count() && software_.waiting().contains(finished.name);
    if (too_late && finished.written)
        late_answers_.insert(finished.name);
    // A failure leaves the request unissued, so it may be read again without counting as a repeat.
    // One issued before goes on, since its refusal does not undo the invoice.
    if (!finished.plan.failure.isEmpty() && !issued_.contains(finished.name))
        return;
    // Nor can it know of one that it took back before the software filed it away or wrote anything, if the software
    // never writes its result.
    issued_[finished.name] =
        (finished.taken_back_untouched && (too_late || finished.plan.writing == Plan::Writing::never)) ||
        (finished.after_late_answer && !finished.written_before_the_move);
}

void SlowInvoicingSoftware::say(const QString& step) const
{
    if (log)
        log(step);
}

} // namespace teskar::test
