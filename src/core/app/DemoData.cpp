#include "DemoData.h"

#include "bills/Rental.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "data/Money.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace shop {

DemoOptions DemoOptions::ofSize(int n, DemoOptions base) {
    base.discs = std::max(n, 1);
    base.members = std::max(n / 2, 5);
    return base;
}

namespace {

struct Level {
    const char* code;
    int ceQty;
    Money rebate;
    int dayQty;
    bool isLimit;
};

const std::array<Level, 4> Levels{{
    {"普通会员", 0, Money(), 3, true},
    {"银卡会员", 30, Money::fromRaw(9000), 5, true},
    {"金卡会员", 80, Money::fromRaw(8000), 7, true},
    {"钻石会员", 150, Money::fromRaw(7000), 10, false},
}};

const char* const MainTypes[] = {"电影", "电视剧", "音乐", "动画", "教育"};
const char* const SubTypes[] = {"动作", "喜剧", "爱情", "科幻", "悬疑", "流行", "古典", "儿童", "纪录", "武侠"};
const char* const Publishers[] = {"星光音像", "东方影视", "华夏文化", "金盘唱片", "海天出版社"};
const char* const Suppliers[] = {"城南音像批发", "新华音像", "鑫源光碟", "宏达影视供应"};
const char* const Positions[] = {"A1", "A2", "A3", "B1", "B2", "B3", "C1", "C2", "D1", "D2"};
const char* const TitleHeads[] = {"天空", "大海", "城市", "月光", "英雄", "少年", "风云", "星辰", "江湖", "夜色",
                                  "春天", "雪山", "草原", "黄金", "时光", "彩虹", "烈火", "秋水", "长河", "远方"};
const char* const TitleTails[] = {"之城", "传说", "物语", "往事", "奇缘", "日记", "之歌", "密码", "之旅", "战记"};
const char* const Surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马", "朱"};
const char* const Given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟",
                             "涛", "明", "超", "秀英", "霞", "平", "刚", "桂英", "建华", "小红", "志强"};
const Money DemoRent = Money::fromYuan(2); // per copy, the rule of a new shop

struct Disc {
    std::string code;
    Money inPrice;
    Money outPrice;
    int quantity = 0;
};

struct Member {
    std::string code;
    std::string name;
    size_t level = 0;
    Money deposit;
    int totalQty = 0;
};

struct Line {
    size_t disc;
    Money price; // deposit per copy
    Money rent;
};

struct OpenBill {
    std::string billNo;
    int member; // -1: walk-in
    Date date;
    Money deposit;
    std::vector<Line> lines;
    int dueAge;
};

template <typename T, size_t N>
const T& pick(std::mt19937& rng, const T (&items)[N]) {
    return items[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

int between(std::mt19937& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

bool chance(std::mt19937& rng, int percent) {
    return between(rng, 1, 100) <= percent;
}

std::string numbered(const char* prefix, int width, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%0*d", prefix, width, n);
    return buf;
}

class Generator {
public:
    Generator(Connection& conn, const DemoOptions& opt) : m_conn(conn), m_opt(opt), m_rng(opt.seed) {}

    DemoSummary run() {
        const char* const emptyCheck = "select (select count(*) from Bookinfo) + (select count(*) from Readerinfo)"
                                       " + (select count(*) from ReaderType)";
        if (m_opt.discs < 1 || m_opt.members < 1) {
            throw DbError("演示数据至少要有一张光碟和一位会员", "discs or members below 1", 0);
        }
        if (valueInt(m_conn.scalar(emptyCheck)) > 0) {
            throw DbError("数据库中已有资料，演示数据只能加入空数据库", m_conn.path(), 0);
        }
        Transaction tx(m_conn);
        vocabularies();
        discs();
        members();
        for (int d = 0; d < m_opt.days; ++d) {
            day(m_opt.start.addDays(d), d);
        }
        tx.commit();
        m_summary.discs = int(m_discs.size());
        m_summary.members = int(m_members.size());
        return m_summary;
    }

private:
    void vocabularies() {
        for (const Level& l : Levels) {
            m_conn.exec("insert into ReaderType (Code, CeQty, Rebate, DayQty, IsLimit) values (?, ?, ?, ?, ?)",
                        {l.code, l.ceQty, l.rebate, l.dayQty, l.isLimit});
        }
        for (const char* s : MainTypes) {
            m_conn.exec("insert into Type (Code) values (?)", {s});
        }
        for (const char* s : SubTypes) {
            m_conn.exec("insert into Types (Code) values (?)", {s});
        }
        for (const char* s : Publishers) {
            m_conn.exec("insert into Bookpub (Code) values (?)", {s});
        }
        for (const char* s : Suppliers) {
            m_conn.exec("insert into Booksupplier (Code) values (?)", {s});
        }
        for (const char* s : Positions) {
            m_conn.exec("insert into Bookposi (Code) values (?)", {s});
        }
    }

    void discs() {
        for (int i = 1; i <= m_opt.discs; ++i) {
            Disc d;
            d.code = numbered("D", 5, i);
            d.inPrice = Money::fromCents(between(m_rng, 5, 30) * 100 + between(m_rng, 0, 1) * 50);
            d.outPrice = d.inPrice.timesFactor(Money::fromRaw(15000)).roundedToCents();
            const std::string name = std::string(pick(m_rng, TitleHeads)) + pick(m_rng, TitleTails);
            const bool series = chance(m_rng, 20);
            m_conn.exec("insert into Bookinfo (Code, Name, CodeSet, Scode, SortCode, SortCodes, Publisher, Actor,"
                        " Director, BookIsbn, BookPosi, InPrice, OutPrice, RentPrice, Remarks)"
                        " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {d.code, name, series ? "第" + std::to_string(between(m_rng, 1, 30)) + "集" : std::string(),
                         numbered("S", 4, i), pick(m_rng, MainTypes), pick(m_rng, SubTypes), pick(m_rng, Publishers),
                         std::string(pick(m_rng, Surnames)) + pick(m_rng, Given),
                         std::string(pick(m_rng, Surnames)) + pick(m_rng, Given),
                         numbered("978-7-", 6, between(m_rng, 0, 999999)), pick(m_rng, Positions), d.inPrice,
                         d.outPrice, Money::fromCents(between(m_rng, 2, 6) * 50), std::string()});
            m_discs.push_back(std::move(d));
        }
    }

    void members() {
        for (int i = 1; i <= m_opt.members; ++i) {
            Member m;
            m.code = numbered("M", 5, i);
            m.name = std::string(pick(m_rng, Surnames)) + pick(m_rng, Given);
            m.deposit = Money::fromYuan(chance(m_rng, 50) ? 50 : 100);
            const Date reg = m_opt.start.addDays(-between(m_rng, 0, 30));
            m_conn.exec("insert into Readerinfo (Code, Name, SortCode, Sax, BornDate, CardId, HandTel, Addr, RegDate,"
                        " Deposit, FirstDepo) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {m.code, m.name, Levels[0].code, chance(m_rng, 50) ? "男" : "女",
                         std::to_string(between(m_rng, 1960, 1995)) + numbered("", 2, between(m_rng, 1, 12)),
                         numbered("3301", 14, between(m_rng, 0, 99999999)),
                         "13" + numbered("", 9, between(m_rng, 0, 999999999)),
                         "幸福路" + std::to_string(between(m_rng, 1, 300)) + "号", reg, m.deposit, m.deposit});
            m_members.push_back(std::move(m));
        }
    }

    std::string nextBillNo(const char* prefix, const Date& date) {
        int& serial = m_serials[prefix];
        ++serial;
        if (serial > 999) {
            throw DbError("演示数据每天的单据不能超过999张", prefix, 0);
        }
        return prefix + date.toYyMmDd() + numbered("", 3, serial);
    }

    void day(const Date& date, int index) {
        m_serials.clear();
        // The first days bring the opening stock; later, a delivery now and then.
        if (index == 0) {
            // Bills of at least 40 lines, and never more bills in a day than numbers allow.
            const size_t perBill = std::max<size_t>(40, m_discs.size() / 900 + 1);
            for (size_t from = 0; from < m_discs.size(); from += perBill) {
                stockIn(date, from, std::min(m_discs.size(), from + perBill));
            }
        } else if (chance(m_rng, 25)) {
            const size_t from = size_t(between(m_rng, 0, int(m_discs.size()) - 1));
            stockIn(date, from, std::min(m_discs.size(), from + size_t(between(m_rng, 1, 6))));
        }
        returns(date);
        const int rentals = std::min(between(m_rng, 2, 3 + int(m_members.size()) / 8), 900);
        for (int i = 0; i < rentals; ++i) {
            rental(date);
        }
        if (chance(m_rng, 40)) {
            sale(date);
        }
        if (chance(m_rng, 15) && !m_members.empty()) {
            Member& m = m_members[size_t(between(m_rng, 0, int(m_members.size()) - 1))];
            const Money add = Money::fromYuan(50);
            m.deposit += add;
            m_conn.exec("update Readerinfo set Deposit = Deposit + ? where Code = ?", {add, m.code});
            m_conn.exec("insert into ReaderAdd (Code, Name, Dates, Addsum) values (?, ?, ?, ?)",
                        {m.code, m.name, date, add});
        }
    }

    void stockIn(const Date& date, size_t from, size_t to) {
        const std::string billNo = nextBillNo("JH", date);
        const char* supplier = pick(m_rng, Suppliers);
        m_conn.exec("insert into BookIn (BillNo, Dates, Supplier, Operator) values (?, ?, ?, ?)",
                    {billNo, date, supplier, "管理员"});
        for (size_t i = from; i < to; ++i) {
            Disc& d = m_discs[i];
            const int q = between(m_rng, 2, 4);
            d.quantity += q;
            m_conn.exec("insert into DetailIn (Billno, Code, Quantity, Price, Sums) values (?, ?, ?, ?, ?)",
                        {billNo, d.code, q, d.inPrice, d.inPrice * q});
            m_conn.exec("update Bookinfo set Quantity = Quantity + ? where Code = ?", {q, d.code});
            m_conn.exec("insert into SupplierPrice (code, Supplier, Price) values (?, ?, ?)"
                        " on conflict (code, Supplier) do update set Price = excluded.Price",
                        {d.code, supplier, d.inPrice});
        }
        ++m_summary.stockInBills;
    }

    std::vector<size_t> availableDiscs(int count, int minStock) {
        std::vector<size_t> chosen;
        for (int tries = 0; tries < count * 8 && int(chosen.size()) < count; ++tries) {
            const size_t i = size_t(between(m_rng, 0, int(m_discs.size()) - 1));
            if (m_discs[i].quantity >= minStock && std::find(chosen.begin(), chosen.end(), i) == chosen.end()) {
                chosen.push_back(i);
            }
        }
        return chosen;
    }

    Money heldByOpenBills(int member) const {
        Money held;
        for (const OpenBill& b : m_open) {
            if (b.member == member) {
                held += b.deposit;
            }
        }
        return held;
    }

    void rental(const Date& date) {
        const int member = chance(m_rng, 10) ? -1 : between(m_rng, 0, int(m_members.size()) - 1);
        const std::vector<size_t> chosen = availableDiscs(between(m_rng, 1, 3), 1);
        if (chosen.empty()) {
            return;
        }
        OpenBill bill;
        bill.member = member;
        bill.date = date;
        bill.dueAge = between(m_rng, 1, 8);
        const Level* level = member >= 0 ? &Levels[m_members[size_t(member)].level] : nullptr;
        for (size_t i : chosen) {
            const Money rent = RentPerCopy(0, DemoRent, Money(), Money(), level ? level->rebate : Money());
            bill.lines.push_back({i, m_discs[i].outPrice, rent});
            bill.deposit += m_discs[i].outPrice;
        }
        bill.billNo = nextBillNo("ZJ", date);
        const int qty = int(bill.lines.size());
        std::string rcode;
        if (member >= 0) {
            Member& m = m_members[size_t(member)];
            rcode = m.code;
            // The member pays in whatever the deposit he has free does not cover.
            const Money available = m.deposit - heldByOpenBills(member);
            if (available < bill.deposit) {
                const Money pay = bill.deposit - available;
                m.deposit += pay;
                m_conn.exec("update Readerinfo set Deposit = Deposit + ? where Code = ?", {pay, m.code});
                m_conn.exec("insert into ReaderAdd (Code, Name, Dates, Addsum) values (?, ?, ?, ?)",
                            {m.code, m.name, date, pay});
            }
            m_conn.exec("update Readerinfo set ThisQty = ThisQty + ?, TotalQty = TotalQty + ? where Code = ?",
                        {qty, qty, m.code});
            m.totalQty += qty;
        }
        std::optional<Date> due;
        if (level && level->isLimit) {
            due = date.addDays(level->dayQty);
        }
        m_conn.exec("insert into Borrowinfo (BillNo, RCode, BorrowDate, ReturnDate, State, Deposit, TotalQty, Operator)"
                    " values (?, ?, ?, ?, '未还', ?, ?, ?)",
                    {bill.billNo, rcode, date, due, bill.deposit, qty, "管理员"});
        for (const Line& l : bill.lines) {
            Disc& d = m_discs[l.disc];
            d.quantity -= 1;
            m_conn.exec("update Bookinfo set Quantity = Quantity - 1 where Code = ?", {d.code});
            m_conn.exec("insert into DetailBorrow (Billno, Code, Quantity, Price, Sums, RentPrice, Rentsum, IsBack)"
                        " values (?, ?, 1, ?, ?, ?, ?, 0)",
                        {bill.billNo, d.code, l.price, l.price, l.rent, l.rent});
        }
        if (member >= 0) {
            upgrade(m_members[size_t(member)]);
        }
        m_open.push_back(std::move(bill));
        ++m_summary.rentalBills;
    }

    void upgrade(Member& m) {
        size_t best = m.level;
        for (size_t i = 0; i < Levels.size(); ++i) {
            if (Levels[i].ceQty <= m.totalQty && Levels[i].ceQty > Levels[best].ceQty) {
                best = i;
            }
        }
        if (best != m.level) {
            m.level = best;
            m_conn.exec("update Readerinfo set SortCode = ? where Code = ?", {Levels[best].code, m.code});
        }
    }

    void returns(const Date& date) {
        std::vector<OpenBill> still;
        for (OpenBill& b : m_open) {
            if (b.date.daysTo(date) < b.dueAge) {
                still.push_back(std::move(b));
                continue;
            }
            Money rent;
            for (const Line& l : b.lines) {
                rent += l.rent;
                Disc& d = m_discs[l.disc];
                d.quantity += 1;
                m_conn.exec("update Bookinfo set Quantity = Quantity + 1, Times = Times + 1 where Code = ?", {d.code});
            }
            const int qty = int(b.lines.size());
            const std::string rcode = b.member >= 0 ? m_members[size_t(b.member)].code : std::string();
            const bool refund = b.member < 0 || chance(m_rng, 85);
            if (refund) {
                // The deposit goes back less the rent.
                m_conn.exec("update Borrowinfo set State = '已还', ReturnDate = ?, BeRentSum = BeRentSum + ?,"
                            " BackDepo = BackDepo + ? where BillNo = ?",
                            {date, rent, b.deposit - rent, b.billNo});
                if (b.member >= 0) {
                    m_members[size_t(b.member)].deposit -= b.deposit;
                    m_conn.exec("update Readerinfo set Deposit = Deposit - ?, ThisQty = ThisQty - ? where Code = ?",
                                {b.deposit, qty, rcode});
                }
            } else {
                // The deposit stays with the shop; the rent comes off the member's balance.
                m_conn.exec("update Borrowinfo set State = '已还', ReturnDate = ?, BeRentSum = BeRentSum + ?"
                            " where BillNo = ?",
                            {date, rent, b.billNo});
                m_members[size_t(b.member)].deposit -= rent;
                m_conn.exec("update Readerinfo set Deposit = Deposit - ?, ThisQty = ThisQty - ? where Code = ?",
                            {rent, qty, rcode});
            }
            m_conn.exec("update DetailBorrow set IsBack = -1 where Billno = ?", {b.billNo});
            ++m_summary.returns;
        }
        m_open = std::move(still);
    }

    void sale(const Date& date) {
        const std::vector<size_t> chosen = availableDiscs(between(m_rng, 1, 3), 2);
        if (chosen.empty()) {
            return;
        }
        const std::string billNo = nextBillNo("XS", date);
        const std::string rcode =
            chance(m_rng, 50) ? m_members[size_t(between(m_rng, 0, int(m_members.size()) - 1))].code : std::string();
        m_conn.exec("insert into BookOut (BillNo, Dates, Rcode, Operator) values (?, ?, ?, ?)",
                    {billNo, date, rcode, "管理员"});
        for (size_t i : chosen) {
            Disc& d = m_discs[i];
            d.quantity -= 1;
            m_conn.exec("insert into DetailOut (Billno, Code, Quantity, Price, Sums) values (?, ?, 1, ?, ?)",
                        {billNo, d.code, d.outPrice, d.outPrice});
            m_conn.exec("update Bookinfo set Quantity = Quantity - 1 where Code = ?", {d.code});
            m_conn.exec("insert into ReaderPrice (code, Rcode, Price) values (?, ?, ?)"
                        " on conflict (code, Rcode) do update set Price = excluded.Price",
                        {d.code, rcode, d.outPrice});
        }
        ++m_summary.salesBills;
    }

    Connection& m_conn;
    DemoOptions m_opt;
    std::mt19937 m_rng;
    std::vector<Disc> m_discs;
    std::vector<Member> m_members;
    std::vector<OpenBill> m_open;
    std::map<std::string, int> m_serials;
    DemoSummary m_summary;
};

} // namespace

DemoSummary fillDemoData(Connection& conn, const DemoOptions& options) {
    return Generator(conn, options).run();
}

} // namespace shop
