/*
 * Reads and writes the customer table khbm and notes the default parties in config. Each write
 * runs in a Transaction that is committed last, so a failure midway is not committed.
 */
#include "customers/customer_library.h"

#include "base/error.h"
#include "base/text.h"
#include "storage/database.h"

namespace teskar {
namespace {

void insert_or_replace(Database& db, const std::vector<Customer>& customers)
{
    // The subquery reads the old row before REPLACE removes it. A NULL for ?5 therefore keeps the
    // stored address, or gives '' for a new name, while an empty text overwrites it.
    Statement insert = db.query("INSERT OR REPLACE INTO khbm (gfmc,gfsh,gfdzdh,gfyhzh,email) "
                                "VALUES (?1,?2,?3,?4,COALESCE(?5,(SELECT email FROM khbm WHERE gfmc=?1),''))");
    for (const auto& [gfmc, gfsh, gfdzdh, gfyhzh, email] : customers)
        insert.with(gfmc, gfsh, gfdzdh, gfyhzh, email ? Value(*email) : Value()).run();
}

// customer_of reads by position, so the order here must match the members of Customer.
constexpr auto customer_columns = "gfmc,gfsh,gfdzdh,gfyhzh,email";

Customer customer_of(const Statement& row)
{
    return {row.text(0), row.text(1), row.text(2), row.text(3), row.text(4)};
}

} // namespace

std::vector<Customer> load_customers(Database& db)
{
    std::vector<Customer> customers;
    for (auto row = db.query(fill("SELECT {} FROM khbm ORDER BY id", customer_columns)); row.next();)
        customers.push_back(customer_of(row));
    return customers;
}

void store_customers(Database& db, const std::vector<Customer>& customers)
{
    Transaction transaction(db);
    insert_or_replace(db, customers);
    transaction.commit();
}

Customer add_customer(Database& db, const Customer& customer)
{
    Transaction transaction(db);
    try {
        const auto [gfmc, gfsh, gfdzdh, gfyhzh, email] = customer;
        // NULLIF turns an empty text into NULL, so an empty field keeps what is stored: a customer
        // given without a tax number retains the old one. The address is different, as only a
        // missing one is kept and an empty one is stored.
        db.run("INSERT OR REPLACE INTO khbm (gfmc,gfsh,gfdzdh,gfyhzh,email) VALUES (?1,"
               "COALESCE(NULLIF(?2,''),(SELECT gfsh FROM khbm WHERE gfmc=?1),''),"
               "COALESCE(NULLIF(?3,''),(SELECT gfdzdh FROM khbm WHERE gfmc=?1),''),"
               "COALESCE(NULLIF(?4,''),(SELECT gfyhzh FROM khbm WHERE gfmc=?1),''),"
               "COALESCE(?5,(SELECT email FROM khbm WHERE gfmc=?1),''))",
               gfmc, gfsh, gfdzdh, gfyhzh, email ? Value(*email) : Value());
    } catch (const Error&) {
        throw Refusal("添加失败。可能是购方名称重复，请先删除旧的数据。");
    }
    // Read back inside the transaction, so the caller gets the row with its retained values and
    // not just what was passed in.
    auto row = db.query(fill("SELECT {} FROM khbm WHERE gfmc=?", customer_columns), customer.gfmc);
    row.next();
    Customer stored = customer_of(row);
    transaction.commit();
    return stored;
}

void set_default_party(Database& db, Party party, const Customer& customer)
{
    Transaction transaction(db);
    db.run(party == Party::buyer ? "UPDATE config SET current_gfmc=?" : "UPDATE config SET current_xfmc=?",
           customer.gfmc);
    // Only the tax number is updated, in upper case. A name that khbm lacks matches no row, and
    // config still takes it.
    db.run("UPDATE khbm SET gfsh=? WHERE gfmc=?", customer.gfsh.toUpper(), customer.gfmc);
    transaction.commit();
}

} // namespace teskar
