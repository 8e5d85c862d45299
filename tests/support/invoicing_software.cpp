#include "support/invoicing_software.h"

#include "base/error.h"
#include "base/files.h"
#include "base/gbk.h"
#include "base/text.h"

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
    const int start = xml.indexOf('<' + name + '>');
    return start < 0 ? QString() : xml.mid(start + name.size() + 2).section("</" + name + '>', 0, 0);
}

} // namespace

InvoicingSoftware::InvoicingSoftware(const ProgramFolder& folder) : folder_(folder) {}

int InvoicingSoftware::issue_waiting()
{
    const QStringList names = waiting();
    for (const QString& name : names)
        issue(name);
    return names.size();
}

QStringList InvoicingSoftware::waiting() const
{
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

void InvoicingSoftware::answer(const QString& file_name, const QByteArray& request_bytes)
{
    const QString request = decode_gbk_dropping(request_bytes);
    const QString number = failure.isEmpty() ? QString::number(++issued_).rightJustified(8, '0') : QString();
    const QString result = form == Form::xml ? xml_result(request, number) : text_result(file_name, number);

    make_folder(folder_.result_dir());
    const QString path = fill("{}/{}_开票结果.{}", folder_.result_dir(), QFileInfo(file_name).completeBaseName(),
                              form == Form::xml ? "xml" : "txt");
    const QDateTime replaced = QFileInfo(path).lastModified();
    replace_file(path, encode_gbk(result));
    // A real software needs seconds for an answer, and this one none: the same answer again must not look unchanged.
    if (QFile written(path); replaced.isValid() && QFileInfo(path).lastModified() <= replaced &&
                             !(written.open(QIODevice::ReadWrite) &&
                               written.setFileTime(replaced.addMSecs(1), QFileDevice::FileModificationTime)))
        throw Error("cannot set the time of " + path);
    taken << file_name;
    if (failure.isEmpty())
        issued << file_name;
}

void InvoicingSoftware::file_away(const QString& file_name)
{
    make_folder(folder_.backup_dir());
    move_file(folder_.import_dir() + '/' + file_name, folder_.backup_dir() + '/' + file_name);
}

QString InvoicingSoftware::xml_result(const QString& request, const QString& number) const
{
    QString fields = fill("<FPQQLSH>{}</FPQQLSH>", content_of(request, "FPQQLSH"));
    if (failure.isEmpty()) {
        fields += fill("<JQBH>499000000001</JQBH><FP_DM>{}</FP_DM><FP_HM>{}</FP_HM><KPRQ>{}030405</KPRQ>"
                       "<FP_MW>03&lt;7*+/&gt;</FP_MW><JYM>{}</JYM><BZ>{}</BZ>"
                       "<RETURNCODE>0000</RETURNCODE><RETURNMSG>成功</RETURNMSG>",
                       invoice_code, number, open_date, check_code, content_of(request, "BZ"));
    } else {
        fields += fill("<RETURNCODE>9999</RETURNCODE><RETURNMSG>{}</RETURNMSG>", failure.toHtmlEscaped());
    }
    return fill("<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=\"FPKJ\">\r\n"
                "<RESPONSE_COMMON_FPKJ>{}</RESPONSE_COMMON_FPKJ>\r\n</business>\r\n",
                fields);
}

QString InvoicingSoftware::text_result(const QString& file_name, const QString& number) const
{
    if (!failure.isEmpty())
        return fill("{},开具结果:{},开具失败原因:{}\r\n", file_name, failure_digit, failure);
    return fill("{},开具结果:1,对应发票信息:普通发票,{},{}\r\n", file_name, invoice_code, number);
}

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
    look();
    if (!issuing_ && polling)
        read_next();
    if (issuing_ && issuing_->seconds_left-- <= 0)
        finish();
}

void SlowInvoicingSoftware::look()
{
    if (issuing_ && !issuing_->taken_back && !software_.waiting().contains(issuing_->name))
        issuing_->taken_back = now_;
}

void SlowInvoicingSoftware::answer_now()
{
    look();
    if (issuing_)
        finish();
}

void SlowInvoicingSoftware::read_next()
{
    const QStringList waiting = software_.waiting();
    if (waiting.isEmpty())
        return;
    const QString& name = waiting.first();
    ++takes_[name];
    if (issued_.contains(name) && !issued_[name])
        repeats << fill("{} read a {}th time at second {}, though issued before", name, takes_[name], now_);
    const Plan plan = plan_(name);
    issuing_ = Issuing{name, software_.read(name), plan.seconds, plan, std::nullopt};
}

void SlowInvoicingSoftware::finish()
{
    const Issuing done = *std::exchange(issuing_, std::nullopt);
    const bool issued_before = issued_.contains(done.name);
    const Plan plan = issued_before ? Plan{.failure = "当前单据已开具"} : done.plan;

    const auto set = std::tuple(software_.form, software_.failure, software_.failure_digit);
    software_.form = plan.form;
    software_.failure = plan.failure;
    software_.failure_digit = plan.failure_digit;
    software_.answer(done.name, done.request);
    std::tie(software_.form, software_.failure, software_.failure_digit) = set;

    bool taken_back = done.taken_back.has_value();
    if (!taken_back) {
        try {
            software_.file_away(done.name);
        } catch (const Error&) {
            // The batch has taken the request back since the last look.
            taken_back = true;
        }
    }
    if (issued_before || plan.failure.isEmpty())
        issued_[done.name] =
            taken_back && now_ - done.taken_back.value_or(now_) > 301 && software_.waiting().contains(done.name);
}

} // namespace teskar::test
