#include "customers/customer_library.h"

#include "base/error.h"
#include "storage/database.h"

namespace teskar {
namespace {

void insert_or_replace(Database& db, const std::vector<Customer>& customers)
{
    Statement insert = db.query("INSERT OR REPLACE INTO khbm (gfmc,gfsh,gfdzdh,gfyhzh,email) "
                                "VALUES (?1,?2,?3,?4,COALESCE(?5,(SELECT email FROM khbm WHERE gfmc=?1),''))");
    for (const auto& [gfmc, gfsh, gfdzdh, gfyhzh, email] : customers)
        insert.with(gfmc, gfsh, gfdzdh, gfyhzh, email ? Value(*email) : Value()).run();
}

} // namespace

std::vector<Customer> load_customers(Database& db)
{
    std::vector<Customer> customers;
    for (auto row = db.query("SELECT gfmc,gfsh,gfdzdh,gfyhzh,email FROM khbm ORDER BY id"); row.next();)
        customers.push_back({row.text(0), row.text(1), row.text(2), row.text(3), row.text(4)});
    return customers;
}

void store_customers(Database& db, const std::vector<Customer>& customers)
{
    Transaction transaction(db);
    insert_or_replace(db, customers);
    transaction.commit();
}

void add_customer(Database& db, const Customer& customer)
{
    Transaction transaction(db);
    try {
        insert_or_replace(db, {customer});
    } catch (const Error&) {
        throw Refusal("添加失败。可能是购方名称重复，请先删除旧的数据。");
    }
    transaction.commit();
}

void set_default_party(Database& db, Party party, const Customer& customer)
{
    Transaction transaction(db);
    db.run(party == Party::buyer ? "UPDATE config SET current_gfmc=?" : "UPDATE config SET current_xfmc=?",
           customer.gfmc);
    db.run("UPDATE khbm SET gfsh=? WHERE gfmc=?", customer.gfsh.toUpper(), customer.gfmc);
    transaction.commit();
}

} // namespace teskar
