/*
 * Turns the customer lists of two invoicing programs into the library's customers. Each reader
 * first makes sure that the file is a customer list, then builds a customer from each record and
 * passes it through listed_customer, so that both give values of the same form. The 航信 reader also
 * counts what it had to leave out, for the report after storing.
 */
#include "customers/vendor_lists.h"

#include "base/error.h"
#include "base/text.h"
#include "code_lists/baiwang_list.h"
#include "code_lists/hangxin_list.h"
#include "code_lists/xml_nodes.h"

namespace teskar {
namespace {

constexpr auto wrong_kind_text = "文件格式错误，请选择正确的客户编码文件。";

/// The positions in a 航信 record.
enum HangxinField { hx_name = 1, hx_tax_number = 3, hx_address, hx_bank, hx_email };
// The last position is 6, so a record needs 7 fields. Positions 0 and 2 are not used.
constexpr int hx_field_count = hx_email + 1;

/// An empty field says that the list has no address for the customer, not that the one on record is wrong.
Customer listed_customer(Customer customer)
{
    // Cleaning comes first, so that an address which it leaves empty also counts as none.
    customer = cleaned(std::move(customer));
    if (customer.email && customer.email->isEmpty())
        customer.email.reset();
    return customer;
}

} // namespace

HangxinCustomers read_hx_khbm(const QString& path)
{
    const HangxinList list = read_hangxin_list(path);
    if (!list.holds_customers)
        throw Refusal(wrong_kind_text);

    HangxinCustomers read{.unread = list.unread};
    for (const QString& record : list.records) {
        // A record without the separator ends the whole import, while one with too few fields is
        // only counted and passed over.
        const auto fields = hangxin_fields(record);
        if (!fields)
            throw Refusal("没有双波浪线的分隔符，导入失败。");
        // This must come before the positions are used: a record of 6 fields has no position 6.
        if (fields->size() < hx_field_count) {
            ++read.skipped;
            continue;
        }
        // A record named "自动保存" (saved automatically) is no customer.
        if (fields->at(hx_name) == "自动保存")
            continue;
        read.customers.push_back(listed_customer({fields->at(hx_name), fields->at(hx_tax_number),
                                                  fields->at(hx_address), fields->at(hx_bank), fields->at(hx_email)}));
    }
    // Reached too when records were found but none was usable, so the message is given the counts.
    if (read.customers.empty())
        throw Refusal(nothing_stored_text("客户", read.skipped, hx_field_count, read.unread));
    return read;
}

QString HangxinCustomers::report() const
{
    return stored_text("导入成功", std::ssize(customers), skipped, hx_field_count, unread);
}

std::vector<Customer> read_bw_khbm(const QString& path)
{
    // The nodes below are only handles into this document, so it must live until the last row is
    // read.
    const pugi::xml_document document = read_baiwang_list(path);
    const pugi::xml_node root = document.document_element();
    if (!is_element(root, "Data") || required_attribute(root, "TYPE") != "KEHUBIANMA")
        throw Refusal(wrong_kind_text);
    const auto groups = elements_below(root, "KHXX");
    if (groups.empty())
        throw Error("文件中没有客户信息(KHXX)。");

    std::vector<Customer> customers;
    for (const pugi::xml_node row : elements_below(groups.back(), "Row")) {
        const auto field = [&](const char* name) { return required_attribute(row, name); };
        // The order is that of the customer's fields: name, tax number, address with telephone,
        // bank with account, e-mail.
        customers.push_back(listed_customer({field("MC"), field("NSRSBH"), field("DZ"), field("YHZH"), field("YJDZ")}));
    }
    return customers;
}

} // namespace teskar
