/*
 * Test fixture that seeds a small shop's member levels, discs and members, sets the session's
 * rental rules, and wraps the rental calls the tests repeat. SetUp has to run first, because every
 * helper reads the seeded tables or the session. rent looks up the member's level factor, has
 * rentalLines price each line with it, and then saves. ticked opens a saved bill's outstanding
 * lines for a return. The scalar helpers read single values back for assertions.
 */
#pragma once

#include "TestDb.h"

#include "bills/Rental.h"
#include "bills/Return.h"
#include "data/Session.h"

#include <string>
#include <utility>
#include <vector>

namespace shop::test {

// A small shop: three levels (thresholds 0, 30, 50), a few discs and members, rent 2.00 per disc,
// business date 2006-03-15, negative stock not allowed.
class RentalFixture : public DbTest {
protected:
    void SetUp() override {
        // The base setup runs before the inserts, which go through its db.
        DbTest::SetUp();
        db.exec("insert into ReaderType (Code, CeQty, Rebate, DayQty, IsLimit) values"
                " ('普通', 0, 0, 3, -1), ('银卡', 30, 0.8, 5, -1), ('金卡', 50, 0.7, 7, 0)");
        db.exec("insert into Bookinfo (Code, Name, Quantity, OutPrice, RentPrice) values"
                " ('D1', '英雄', 5, 25, 3), ('D2', '天空之城', 1, 25, 3), ('D3', '无间道', 0, 10, 1.5)");
        // M1's total of 28 sits two below the 30 threshold, so small rentals in the tests carry it
        // to the next level.
        db.exec("insert into Readerinfo (Code, Name, SortCode, Deposit, TotalQty) values"
                " ('M1', '王芳', '普通', 80, 28), ('M2', '李强', '银卡', 100, 35), ('M3', '赵敏', '金卡', "
                "200, 60)");
        session.SysUserName = "张三";
        session.SysCorpName = "星光影碟店";
        session.SysTel = "88886666";
        session.SysRentType = 0;
        session.SysPianRent = Money::fromYuan(2);
        session.SysTianRent = Money::fromYuan(1);
        session.SysIfcheck = false;
        session.SysDate = Date(2006, 3, 15);
    }

    // Fresh rental lines: (disc code, quantity), each filled as the window fills a line for the
    // member's level factor.
    Dataset rentalLines(const std::vector<std::pair<std::string, int>>& items, Money rebate = Money()) {
        Dataset ds = OpenBillLines(db, BillTables{"Borrowinfo", "DetailBorrow", "BillNo"}, "");
        for (const auto& [code, qty] : items) {
            ds.append();
            ds.setField("Code", code);
            ds.setField("Quantity", qty);
            // A code with no disc keeps only its code and quantity, unpriced; the bill check later
            // reports it as having no stock.
            if (auto disc = LookupBook(db, code)) {
                FillRentalLine(ds, session, *disc, rebate);
            }
            ds.post();
        }
        return ds;
    }

    // A saved rental; fails the test when refused.
    std::string rent(const std::string& member, const std::vector<std::pair<std::string, int>>& items,
                     Money paid = Money()) {
        Money rebate;
        // An unknown or empty member code keeps the default rebate here; SaveRental itself reports
        // the unknown member.
        if (auto m = LookupRentalMember(db, member)) {
            rebate = m->rebate;
        }
        Dataset ds = rentalLines(items, rebate);
        auto saved = SaveRental(db, session, ds, member, paid);
        // A refused save fails the test with the error's display text and returns an empty bill
        // number, which callers can assert on.
        EXPECT_TRUE(saved) << (saved ? "" : saved.error().display());
        return saved ? saved->billNo : std::string();
    }

    // The lines still out of a bill, with the given rows (0-based, in bill order) ticked.
    Dataset ticked(const std::string& billNo, std::initializer_list<int> rows) {
        Dataset ds = OpenReturnLines(db, billNo);
        for (int r : rows) {
            // Rows are set one at a time and posted, so each tick is stored before the next row is
            // moved to.
            ds.moveTo(r);
            ds.setField("IsBack", true);
            ds.post();
        }
        return ds;
    }

    int64_t intOf(const std::string& sql, std::initializer_list<Param> params = {}) {
        return valueInt(db.scalar(sql, params));
    }
    std::string textOf(const std::string& sql, std::initializer_list<Param> params = {}) {
        return valueText(db.scalar(sql, params));
    }
    std::string moneyOf(const std::string& sql, std::initializer_list<Param> params = {}) {
        return valueMoney(db.scalar(sql, params)).toString();
    }
    int64_t stock(const char* code) { return intOf("select Quantity from Bookinfo where Code = ?", {code}); }
    std::string deposit(const char* member) {
        return moneyOf("select Deposit from Readerinfo where Code = ?", {member});
    }

    // The parse result is dereferenced unchecked, so only well-formed literal amounts belong here.
    static Money money(const char* text) { return *Money::parse(text); }

    Session session;
};

} // namespace shop::test
