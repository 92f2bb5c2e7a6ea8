/*
 * Generates a repeatable demo history into an empty shop database, with a seeded mt19937 making
 * every choice so the same options give the same rows. Generator::run checks that the database is
 * empty, enlarges the cache, opens one transaction and, inside FillThenIndex, writes levels and
 * vocabularies, then discs, then members, then one day at a time. Each day posts stock-in, due
 * returns, rentals, an occasional sale and a deposit top-up through the shop's own bill functions.
 * In-memory Disc, Member and OpenBill records track stock, free deposit and open rentals so that
 * the random picks pass the saves' checks.
 */
#include "DemoData.h"

#include "bills/Rental.h"
#include "bills/Return.h"
#include "bills/Sales.h"
#include "bills/StockIn.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "data/Money.h"
#include "data/SearchIndex.h"
#include "data/Session.h"
#include "data/Value.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace shop {

// Example: n = 7 gives 7 discs and max(3, 5) = 5 members; n = 0 still gives one disc. Days, seed
// and start come from base unchanged.
DemoOptions DemoOptions::ofSize(int n, DemoOptions base) {
    base.discs = std::max(n, 1);
    base.members = std::max(n / 2, 5);
    return base;
}

namespace {

// One member level as written to ReaderType; a member's rebate is replaced by his level's rebate
// whenever a rental reports his level.
struct Level {
    const char* code;
    int ceQty;
    Money rebate;
    int dayQty;
    bool isLimit;
};

// Every new member starts at the first entry; members() writes its code and rebate.
const std::array<Level, 4> Levels{{
    {"普通会员", 0, Money(), 3, true},
    {"银卡会员", 30, Money::fromRaw(9000), 5, true},
    {"金卡会员", 80, Money::fromRaw(8000), 7, true},
    {"钻石会员", 150, Money::fromRaw(7000), 10, false},
}};

const char* const MainTypes[] = {"电影", "电视剧", "音乐", "动画", "教育"};
const char* const SubTypes[] = {"动作", "喜剧", "爱情", "科幻", "悬疑",
                                "流行", "古典", "儿童", "纪录", "武侠"};
const char* const Publishers[] = {"星光音像", "东方影视", "华夏文化", "金盘唱片", "海天出版社"};
const char* const Suppliers[] = {"城南音像批发", "新华音像", "鑫源光碟", "宏达影视供应"};
const char* const Positions[] = {"A1", "A2", "A3", "B1", "B2", "B3", "C1", "C2", "D1", "D2"};
const char* const TitleHeads[] = {"天空", "大海", "城市", "月光", "英雄", "少年", "风云",
                                  "星辰", "江湖", "夜色", "春天", "雪山", "草原", "黄金",
                                  "时光", "彩虹", "烈火", "秋水", "长河", "远方"};
const char* const TitleTails[] = {"之城", "传说", "物语", "往事", "奇缘",
                                  "日记", "之歌", "密码", "之旅", "战记"};
const char* const Surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄",
                                "赵", "吴", "周", "徐", "孙", "马", "朱"};
const char* const Given[] = {"伟", "芳", "娜", "敏",   "静",   "丽",   "强",  "磊", "军",
                             "洋", "勇", "艳", "杰",   "娟",   "涛",   "明",  "超", "秀英",
                             "霞", "平", "刚", "桂英", "建华", "小红", "志强"};
const Money DemoRent = Money::fromYuan(2); // per copy, the rule of a new shop

// The generator's copy of one disc row; quantity starts at zero and follows each stock-in, rental,
// return and sale, so availableDiscs picks only discs that have copies in stock.
struct Disc {
    std::string code;
    Money inPrice;
    Money outPrice;
    int quantity = 0; // as the stock stands, to pick discs the checks let through
};

// What the rental window would show of a member, kept as the history is written: the window's
// lookup reads every open bill of the member, which grows with the history. The save checks the
// deposit itself, so a slip here is refused there rather than written.
struct Member {
    std::string code;
    std::string name;
    Money deposit;
    Money tied; // deposit of his open bills
    Money rebate;
};

// A rental not yet returned; discs are indexes into m_discs, and dueAge is how many days after
// date returns() brings it back.
struct OpenBill {
    std::string billNo;
    int member; // -1: walk-in
    Date date;
    std::vector<size_t> discs; // one copy each
    int dueAge;
};

// Linear search over the levels by name; a name not in the table throws DbError.
const Level& levelOf(std::string_view code) {
    for (const Level& l : Levels) {
        if (code == l.code) {
            return l;
        }
    }
    throw DbError("演示数据的会员级别不明", "no level " + std::string(code), 0);
}

const BillTables StockInTables{"BookIn", "DetailIn", "BillNo"};
const BillTables RentalTables{"Borrowinfo", "DetailBorrow", "BillNo"};
const char* const DemoOperator = "管理员";

// Uniform choice from a fixed array; the distribution's upper bound N - 1 is inclusive.
template <typename T, size_t N> const T& pick(std::mt19937& rng, const T (&items)[N]) {
    return items[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

int between(std::mt19937& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// True with percent in 100 odds: chance(rng, 25) is true when the draw from 1 to 100 is at most
// 25.
bool chance(std::mt19937& rng, int percent) {
    return between(rng, 1, 100) <= percent;
}

// Prefix plus n zero-padded to width, e.g. numbered("D", 5, 42) gives "D00042"; a longer number is
// not cut, only output past the 32-byte buffer.
std::string numbered(const char* prefix, int width, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%0*d", prefix, width, n);
    return buf;
}

// A cache size in KiB for as long as it lives (the engine takes pages as it needs them, so a large
// bound costs nothing until the file grows that large).
class CacheSize {
public:
    // Reads the current setting first so the destructor can restore it; SQLite takes a negative
    // cache_size as KiB rather than pages, hence -kib.
    CacheSize(Connection& conn, int64_t kib)
        : m_conn(conn), m_before(valueInt(conn.scalar("pragma cache_size"))) {
        m_conn.exec("pragma cache_size = " + std::to_string(-kib));
    }
    // Runs also when run() leaves by an exception, so the old bound comes back either way.
    ~CacheSize() {
        try {
            m_conn.exec("pragma cache_size = " + std::to_string(m_before));
        } catch (...) {
            // The cache only bounds memory; a connection left with the larger one still works.
        }
    }
    CacheSize(const CacheSize&) = delete;
    CacheSize& operator=(const CacheSize&) = delete;

private:
    Connection& m_conn;
    int64_t m_before;
};

// Enough for the file of a million rental lines and more.
constexpr int64_t LargeCacheKiB = int64_t(1) << 20;

class Generator {
public:
    // The session the bill functions read: the demo operator, rent rule 0 (per disc) at DemoRent,
    // negative stock not allowed; SysDate is set before each bill.
    Generator(Connection& conn, const DemoOptions& opt) : m_conn(conn), m_opt(opt), m_rng(opt.seed) {
        m_session.SysUserName = DemoOperator;
        m_session.SysRentType = 0;
        m_session.SysPianRent = DemoRent;
        m_session.SysIfcheck = false;
    }

    DemoSummary run() {
        const char* const emptyCheck =
            "select (select count(*) from Bookinfo) + (select count(*) from Readerinfo)"
            " + (select count(*) from ReaderType)";
        // Refused before anything is written: the helpers draw indexes from 0 to size - 1, which
        // needs at least one disc and one member.
        if (m_opt.discs < 1 || m_opt.members < 1) {
            throw DbError("演示数据至少要有一张光碟和一位会员", "discs or members below 1", 0);
        }
        // Discs, members and levels are counted together; a single row in any of them refuses the
        // fill.
        if (valueInt(m_conn.scalar(emptyCheck)) > 0) {
            throw DbError("数据库中已有资料，演示数据只能加入空数据库", m_conn.path(), 0);
        }
        // The whole history is written in one go: with a cache that holds the file, no page is read
        // and decrypted twice. The connection's own cache comes back afterwards.
        const CacheSize large(m_conn, LargeCacheKiB);
        // One transaction; the shop's own actions (stock-in, rental with its level upgrade, return)
        // run inside it, so the history keeps their rules by construction.
        Transaction tx(m_conn);
        // Kept so the helpers can hand the same transaction to the save functions; cleared once it
        // has committed.
        m_tx = &tx;
        // The quick search's index is made once from the finished tables rather than row by row.
        FillThenIndex(tx, [this] {
            vocabularies();
            discs();
            members();
            // With rentalLines set, days keep coming until the summary reaches that count,
            // possibly passing it by what the last day added; otherwise exactly opt.days days run.
            for (int d = 0;
                 m_opt.rentalLines > 0 ? m_summary.rentalLines < m_opt.rentalLines : d < m_opt.days; ++d) {
                day(m_opt.start.addDays(d), d);
            }
        });
        tx.commit();
        m_tx = nullptr;
        // Taken from the in-memory lists, which hold one entry for each disc and member written.
        m_summary.discs = int(m_discs.size());
        m_summary.members = int(m_members.size());
        return m_summary;
    }

private:
    // Writes the levels and the fixed lists from which discs take their type, subtype, publisher
    // and position; the suppliers are picked by stock-in bills.
    void vocabularies() {
        for (const Level& l : Levels) {
            m_conn.exec(
                "insert into ReaderType (Code, CeQty, Rebate, DayQty, IsLimit) values (?, ?, ?, ?, ?)",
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
            // Cost of 5 to 30 yuan plus possibly 50 cents, e.g. 12 * 100 + 50 = 1250 cents; the
            // sale price is that cost times the raw factor 15000, rounded to cents.
            d.inPrice = Money::fromCents(between(m_rng, 5, 30) * 100 + between(m_rng, 0, 1) * 50);
            d.outPrice = d.inPrice.timesFactor(Money::fromRaw(15000)).roundedToCents();
            const std::string name = std::string(pick(m_rng, TitleHeads)) + pick(m_rng, TitleTails);
            const bool series = chance(m_rng, 20);
            // Arguments in a braced list are evaluated left to right, so the draws for the fields
            // come in a fixed order and the seed fixes every field.
            m_conn.exec(
                "insert into Bookinfo (Code, Name, CodeSet, Scode, SortCode, SortCodes, Publisher, Actor,"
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
            // Opening deposit of 50 or 100 yuan, written both as the balance and as the first
            // deposit; nothing is tied yet.
            const Money deposit = Money::fromYuan(chance(m_rng, 50) ? 50 : 100);
            m.deposit = deposit;
            m.rebate = Levels[0].rebate;
            // Registration falls up to 30 days before the history starts.
            const Date reg = m_opt.start.addDays(-between(m_rng, 0, 30));
            m_conn.exec(
                "insert into Readerinfo (Code, Name, SortCode, Sax, BornDate, CardId, HandTel, Addr, RegDate,"
                " Deposit, FirstDepo) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {m.code, m.name, Levels[0].code, chance(m_rng, 50) ? "男" : "女",
                 std::to_string(between(m_rng, 1960, 1995)) + numbered("", 2, between(m_rng, 1, 12)),
                 numbered("3301", 14, between(m_rng, 0, 99999999)),
                 "13" + numbered("", 9, between(m_rng, 0, 999999999)),
                 "幸福路" + std::to_string(between(m_rng, 1, 300)) + "号", reg, deposit, deposit});
            m_members.push_back(std::move(m));
        }
    }

    void day(const Date& date, int index) {
        // The first days bring the opening stock; later, a delivery now and then.
        if (index == 0) {
            // Bills of at least 40 lines, and never more bills in a day than numbers allow.
            const size_t perBill = std::max<size_t>(40, m_discs.size() / 900 + 1);
            for (size_t from = 0; from < m_discs.size(); from += perBill) {
                stockIn(date, from, std::min(m_discs.size(), from + perBill));
            }
        } else if (chance(m_rng, 25)) {
            // A later delivery restocks one to six consecutive discs from a random start, cut at
            // the end of the list.
            const size_t from = size_t(between(m_rng, 0, int(m_discs.size()) - 1));
            stockIn(date, from, std::min(m_discs.size(), from + size_t(between(m_rng, 1, 6))));
        }
        // Returns come before rentals, so discs due today are back in stock for today's picks.
        returns(date);
        // Between 2 and 3 + members / 8 rentals, capped at 900: 80 members allow 2 to 13.
        const int rentals = std::min(between(m_rng, 2, 3 + int(m_members.size()) / 8), 900);
        for (int i = 0; i < rentals; ++i) {
            rental(date);
        }
        if (chance(m_rng, 40)) {
            sale(date);
        }
        // The top-up raises the stored balance and the in-memory deposit by the same 50 yuan and
        // logs it in ReaderAdd.
        if (chance(m_rng, 15) && !m_members.empty()) {
            Member& m = m_members[size_t(between(m_rng, 0, int(m_members.size()) - 1))];
            const Money add = Money::fromYuan(50);
            m.deposit += add;
            m_conn.exec("update Readerinfo set Deposit = Deposit + ? where Code = ?", {add, m.code});
            m_conn.exec("insert into ReaderAdd (Code, Name, Dates, Addsum) values (?, ?, ?, ?)",
                        {m.code, m.name, date, add});
        }
    }

    // Builds one bill for discs from to to - 1 with 2 to 4 copies each at cost, checks it as the
    // window would and saves it; copies are added to the in-memory stock only after the save
    // returns.
    void stockIn(const Date& date, size_t from, size_t to) {
        StockInRules rules;
        rules.supplier = pick(m_rng, Suppliers);
        rules.date = date;
        rules.operatorName = DemoOperator;
        Dataset lines = OpenBillLines(m_conn, StockInTables, "");
        std::vector<int> copies;
        for (size_t i = from; i < to; ++i) {
            const Disc& d = m_discs[i];
            // Quantities are kept by position so the stock update after the save matches the lines
            // one for one.
            const int q = copies.emplace_back(between(m_rng, 2, 4));
            lines.append();
            lines.setField("Code", d.code);
            lines.setField("Quantity", q);
            lines.setField("Price", d.inPrice);
            UpdateLineSums(lines);
            lines.post();
        }
        throwIfFailed(CheckStockInLines(lines));
        SaveBill(*m_tx, StockInTables, rules, lines, true, "", date);
        for (size_t i = from; i < to; ++i) {
            m_discs[i].quantity += copies[i - from];
        }
        ++m_summary.stockInBills;
    }

    // Up to count distinct discs with at least minStock copies, trying count * 8 random indexes;
    // when stock is thin it returns fewer, or none.
    std::vector<size_t> availableDiscs(int count, int minStock) {
        std::vector<size_t> chosen;
        for (int tries = 0; tries < count * 8 && int(chosen.size()) < count; ++tries) {
            const size_t i = size_t(between(m_rng, 0, int(m_discs.size()) - 1));
            if (m_discs[i].quantity >= minStock &&
                std::find(chosen.begin(), chosen.end(), i) == chosen.end()) {
                chosen.push_back(i);
            }
        }
        return chosen;
    }

    void rental(const Date& date) {
        // One rental in ten is a walk-in, marked -1.
        const int member = chance(m_rng, 10) ? -1 : between(m_rng, 0, int(m_members.size()) - 1);
        const std::vector<size_t> chosen = availableDiscs(between(m_rng, 1, 3), 1);
        if (chosen.empty()) {
            return;
        }
        Member* const m = member >= 0 ? &m_members[size_t(member)] : nullptr;
        const std::string code = m ? m->code : std::string();
        m_session.SysDate = date;
        Dataset lines = OpenBillLines(m_conn, RentalTables, "");
        for (size_t i : chosen) {
            BookInfo disc;
            disc.code = m_discs[i].code;
            disc.outPrice = m_discs[i].outPrice;
            lines.append();
            lines.setField("Code", disc.code);
            lines.setField("Quantity", 1);
            // A walk-in's lines get an empty rebate; a member's lines get the rebate of his
            // current level.
            FillRentalLine(lines, m_session, disc, m ? m->rebate : Money());
            lines.post();
        }
        // The member pays in whatever the deposit he has free does not cover; a walk-in pays it all.
        const Money required = RentalTotalsOf(lines).deposit;
        // Example: a bill needing 30 yuan of deposit, with 100 held and 80 tied, leaves 20 free,
        // so 10 is paid in; a walk-in has nothing free and pays all 30.
        const Money available = m ? m->deposit - m->tied : Money();
        const Money paid = required > available ? required - available : Money();
        OpenBill bill;
        // SaveRental may raise the member's level; the rebate of the level it reports applies from
        // his next rental.
        const RentalSaved saved = SaveRental(*m_tx, m_session, lines, RentalEntryOf(m_session, code, paid));
        bill.billNo = saved.billNo;
        if (m) {
            // Follows the save: the payment joins the deposit and the bill's whole deposit becomes
            // tied.
            m->deposit += paid;
            m->tied += required;
            m->rebate = levelOf(saved.level).rebate;
        }
        bill.member = member;
        bill.date = date;
        bill.discs = chosen;
        // The bill is returned 1 to 8 days after its date.
        bill.dueAge = between(m_rng, 1, 8);
        for (size_t i : chosen) {
            m_discs[i].quantity -= 1;
        }
        m_open.push_back(std::move(bill));
        ++m_summary.rentalBills;
        m_summary.rentalLines += int64_t(chosen.size());
    }

    // Bills not yet due move to still, the rest are returned in full, and m_open becomes still, so
    // each bill is returned once.
    void returns(const Date& date) {
        std::vector<OpenBill> still;
        for (OpenBill& b : m_open) {
            if (b.date.daysTo(date) < b.dueAge) {
                still.push_back(std::move(b));
                continue;
            }
            // Every disc of the bill comes back, with the rent the window would propose.
            Dataset lines = OpenReturnLines(m_conn, b.billNo);
            for (int r = 0; r < lines.recordCount(); ++r) {
                lines.moveTo(r);
                lines.setField("IsBack", true);
                lines.post();
            }
            // The rent follows the session's rent rule over the days from the rental date to
            // today.
            const ReturnProposal p = ProposeReturn(lines, m_session.SysRentType, b.date, date);
            // Walk-in customers always take their deposit back; members now and then leave it.
            const bool refund = b.member < 0 || chance(m_rng, 85);
            const ReturnDone done = refund ? ReturnWithRefund(*m_tx, date, b.billNo, lines, p.rent, p.refund)
                                           : ReturnOnly(*m_tx, date, b.billNo, lines, p.rent);
            // With a refund, the amount the return reports as released leaves the balance; without
            // one, only the rent does. Either way that released amount is no longer tied.
            if (b.member >= 0) {
                Member& m = m_members[size_t(b.member)];
                m.deposit -= refund ? done.released : p.rent;
                m.tied -= done.released;
            }
            for (size_t i : b.discs) {
                m_discs[i].quantity += 1;
            }
            ++m_summary.returns;
        }
        m_open = std::move(still);
    }

    void sale(const Date& date) {
        // A disc is sold only with at least two copies in stock, so a sale never takes the last
        // copy.
        const std::vector<size_t> chosen = availableDiscs(between(m_rng, 1, 3), 2);
        if (chosen.empty()) {
            return;
        }
        // Half the sales go to a random member, the rest carry no buyer code.
        const std::string rcode = chance(m_rng, 50)
                                      ? m_members[size_t(between(m_rng, 0, int(m_members.size()) - 1))].code
                                      : std::string();
        // One copy of each at the price the window would propose (the buyer's last, else the sale price).
        Dataset lines = OpenBillLines(m_conn, SalesTables(), "");
        for (size_t i : chosen) {
            lines.append();
            lines.setField("Code", m_discs[i].code);
            lines.setField("Quantity", 1);
            lines.setField("Price", ProposedOutPrice(m_conn, m_discs[i].code, rcode));
            UpdateLineSums(lines);
            lines.post();
        }
        m_session.SysDate = date;
        // SysDate is set before SalesEntryOf builds the entry from the session.
        SaveSale(*m_tx, lines, SalesEntryOf(m_session, rcode), date);
        for (size_t i : chosen) {
            m_discs[i].quantity -= 1;
        }
        ++m_summary.salesBills;
    }

    Connection& m_conn;
    Transaction* m_tx = nullptr; // open while run() fills
    DemoOptions m_opt;
    Session m_session;
    // Seeded from opt.seed; every random choice draws from it in a fixed order, which makes the
    // output repeatable.
    std::mt19937 m_rng;
    std::vector<Disc> m_discs;
    std::vector<Member> m_members;
    std::vector<OpenBill> m_open;
    DemoSummary m_summary;
};

} // namespace

// A fresh Generator on each call, so the in-memory lists and the summary start empty.
DemoSummary fillDemoData(Connection& conn, const DemoOptions& options) {
    return Generator(conn, options).run();
}

} // namespace shop
