/*
 * Picks random shop actions against the database as it stands, records each as one
 * separator-joined line, and runs it through the same core calls the windows use. ChooseAction
 * draws a kind by weight from the Kinds table and asks a Chooser to fill its arguments from live
 * queries, drawing again whenever a kind has nothing to act on; RunAction finds the runner by the
 * same name. Every argument is a string, most amounts as raw integers, so Action::text and
 * Action::parse carry an action to a replay unchanged. Each runner rebuilds the window's datasets,
 * saves them and reports an Outcome, adding to moved the deposit or stock changes no history row
 * records.
 */
#include "Actions.h"

#include "bills/Rental.h"
#include "bills/Return.h"
#include "bills/Sales.h"
#include "bills/StockIn.h"
#include "catalogue/BookReject.h"
#include "catalogue/Books.h"
#include "data/Error.h"
#include "data/Money.h"
#include "data/Records.h"
#include "data/Session.h"
#include "maintenance/Maintenance.h"
#include "members/Deposits.h"
#include "members/Readers.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

namespace shop::crash {

namespace {

// Fields of a journalled action are joined with the ASCII unit separator, so a walk-in's empty
// member code still keeps its own field.
constexpr char Sep = '\x1f';
// Table names for rentals and stock-ins as the shared bill calls take them; sales get theirs from
// SalesTables().
const BillTables RentalTables{"Borrowinfo", "DetailBorrow", "BillNo"};
const BillTables StockInTables{"BookIn", "DetailIn", "BillNo"};
// Every session and stock-in is booked under this one operator name, so a run and its replay write
// the same rows.
const char* const Operator = "管理员";
const Date FirstBusinessDay{2006, 3, 2}; // the day after a 60-day demo history from 2006-01-01
constexpr int AnyStock = -999999;        // a stock-in takes any disc, in stock or not

// The fixed session a window would hold; only the date varies, so a replay on the reference copy
// prices rentals the same way.
Session sessionOn(const Date& date) {
    Session s;
    s.SysUserName = Operator;
    s.SysRentType = 0;
    s.SysPianRent = Money::fromYuan(2);
    s.SysIfcheck = false;
    s.SysDate = date;
    return s;
}

// Inclusive at both ends: between(rng, 1, 3) yields 1, 2 or 3. All draws use the one generator, so
// a seed fixes the whole sequence of choices.
int between(std::mt19937& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// True for `percent` of 100 equally likely draws: chance(rng, 100) always holds, chance(rng, 0)
// never does.
bool chance(std::mt19937& rng, int percent) {
    return between(rng, 1, 100) <= percent;
}

// Uniform pick by index; the list must not be empty, since size 0 would ask for the range 0 to -1.
template <typename T> const T& pickOne(std::mt19937& rng, const std::vector<T>& items) {
    return items[size_t(between(rng, 0, int(items.size()) - 1))];
}

// Runs the query and collects its first column as text, one entry per row, in the query's order.
std::vector<std::string> texts(Connection& conn, std::string_view sql,
                               std::initializer_list<Param> params = {}) {
    std::vector<std::string> out;
    Statement st = conn.prepare(sql);
    st.bindAll(params);
    while (st.step()) {
        out.push_back(valueText(st.column(0)));
    }
    return out;
}

// Money travels in args as its raw integer, e.g. fromYuan(2) becomes "20000" in ten-thousandths of
// a yuan, so the journal holds the exact amount.
std::string raw(Money m) {
    return std::to_string(m.raw());
}

// The inverse of raw(): "20000" gives two yuan. std::stoll throws on an empty or non-numeric
// field.
Money money(const std::string& s) {
    return Money::fromRaw(std::stoll(s));
}

// An outcome that only reports: done stays false and nothing is moved.
Outcome said(std::string text) {
    Outcome o;
    o.text = std::move(text);
    return o;
}

// The error's kind picks the prefix, so the journal tells a refusal the rules expect from a save
// that went wrong.
Outcome failed(const Error& e) {
    return said((e.isRefusal() ? "refused " : "failed ") + e.message);
}

// On success the text is "ok " plus what the caller names (bill number, balance); on failure done
// stays false, which keeps every caller from adding moved amounts.
template <typename T> Outcome doneWith(const Result<T>& r, std::string text) {
    if (!r) {
        return failed(r.error());
    }
    Outcome o;
    o.text = "ok " + text;
    o.done = true;
    return o;
}

// A rental's lines for a member (empty: walk-in) and its discs, as the window fills them.
Dataset rentalLines(Connection& conn, const Session& session, Money rebate,
                    const std::vector<std::string>& args, size_t from) {
    // A blank bill number opens an empty line set for a new bill; args are read in code/copies
    // pairs from `from`, and the i + 1 guard drops an unpaired last arg.
    Dataset lines = OpenBillLines(conn, RentalTables, "");
    for (size_t i = from; i + 1 < args.size(); i += 2) {
        BookInfo disc;
        // An unknown code still gets a line with a default disc, so the rental save, not this
        // helper, decides whether to refuse it.
        if (auto found = LookupBook(conn, args[i])) {
            disc = *found;
        }
        disc.code = args[i];
        lines.append();
        lines.setField("Code", args[i]);
        lines.setField("Quantity", std::stoi(args[i + 1]));
        FillRentalLine(lines, session, disc, rebate);
        lines.post();
    }
    return lines;
}

// args: member, paid, then code and copies per line.
Outcome rental(Shop& s, const Action& a) {
    // The session carries the action's date, the same date the chooser used to work out the
    // deposit to pay.
    const Session session = sessionOn(a.date);
    // An empty code is looked up too, as a walk-in; only an error stops the rental before any line
    // is built.
    auto member = LookupRentalMember(s.conn, a.args[0]);
    if (!member) {
        return failed(member.error());
    }
    Dataset lines = rentalLines(s.conn, session, member->rebate, a.args, 2);
    // The raw amount the chooser settled on; negative when part of the free deposit is handed
    // back.
    const Money paid = money(a.args[1]);
    auto saved = SaveRental(s.conn, session, lines, RentalEntryOf(session, a.args[0], paid));
    Outcome o = doneWith(saved, saved ? saved->billNo : "");
    // A payment above zero is posted; nothing or a hand-back moves the balance without a posting.
    if (o.done && !member->code.empty() && paid <= Money()) {
        // A hand-back of 15 yuan is recorded as -150000; a payment of nothing records 0.
        o.moved["deposit:" + member->code] = paid.raw();
    }
    return o;
}

// args: bill, "refund" or "only", then the rowids of the lines ticked.
Outcome giveBack(Shop& s, const Action& a) {
    // The header gives the member for the deposit entry and the borrow date for the proposal.
    Dataset head = s.conn.query("select RCode, BorrowDate from Borrowinfo where BillNo = ?", {a.args[0]});
    if (head.isEmpty()) {
        return said("refused no bill");
    }
    const std::string member = head.field("RCode").asText();
    // A header without a borrow date falls back to the action's date.
    const Date borrowed = head.field("BorrowDate").asDate().value_or(a.date);
    // Ticked rowids start at args[2]; the set makes duplicates harmless and lookups by rowid text.
    const std::set<std::string> ticked(a.args.begin() + 2, a.args.end());
    Dataset lines = OpenReturnLines(s.conn, a.args[0]);
    // Every line is visited; only ticked ones are flagged and posted, the rest stay as loaded.
    for (int r = 0; r < lines.recordCount(); ++r) {
        lines.moveTo(r);
        if (ticked.contains(lines.field("rowid").asText())) {
            lines.setField("IsBack", true);
            lines.post();
        }
    }
    // Both paths take the proposed rent; only the refund path takes the proposed refund as well.
    const ReturnProposal p = ProposeReturn(lines, 0, borrowed, a.date);
    const bool withRefund = a.args[1] == "refund";
    auto done = withRefund ? ReturnWithRefund(s.conn, a.date, a.args[0], lines, p.rent, p.refund)
                           : ReturnOnly(s.conn, a.date, a.args[0], lines, p.rent);
    // The text holds the copies returned and the amount released, so a replay must give back
    // exactly the same.
    Outcome o = doneWith(done, done ? std::to_string(done->quantity) + " " + done->released.toString() : "");
    // With refund the lines' deposit leaves the balance, return only takes the rent: no posting.
    if (o.done && !member.empty()) {
        // With refund, 30 yuan released records -300000; return only records minus the proposed
        // rent instead.
        o.moved["deposit:" + member] = -(withRefund ? done->released : p.rent).raw();
    }
    return o;
}

// Lines of a sale or stock-in from args: code, copies, price per line.
void fillPricedLines(Dataset& lines, const std::vector<std::string>& args, size_t from) {
    // Triples from `from`; the i + 2 guard drops an incomplete last triple. Sums are updated
    // before each line is posted.
    for (size_t i = from; i + 2 < args.size(); i += 3) {
        lines.append();
        lines.setField("Code", args[i]);
        lines.setField("Quantity", std::stoi(args[i + 1]));
        lines.setField("Price", money(args[i + 2]));
        UpdateLineSums(lines);
        lines.post();
    }
}

// A change to a stored bill's lines: "more" or "fewer" copies on a line, "drop" a line, or "add"
// one (code, copies, price).
void changeLines(Dataset& lines, const std::vector<std::string>& args) {
    // args[0] is the bill, args[1] the kind of change, the rest its details.
    const std::string& how = args[1];
    if (how == "add") {
        fillPricedLines(lines, args, 2);
        return;
    }
    // For the other kinds args[2] is a 0-based row index into the loaded lines, drawn by the
    // chooser from 0 to count - 1.
    lines.moveTo(std::stoi(args[2]));
    if (how == "drop") {
        lines.remove();
        return;
    }
    const int64_t q = lines.field("Quantity").asInt();
    // "fewer" never goes below one copy: a line of 1 stays at 1 and the save still runs. "more" on
    // 2 gives 3.
    lines.setField("Quantity", how == "more" ? q + 1 : std::max<int64_t>(1, q - 1));
    UpdateLineSums(lines);
    lines.post();
}

// args: member, then code, copies, price per line.
Outcome sale(Shop& s, const Action& a) {
    // A blank bill number opens an empty line set for a new sale; lines come from args[1] on, the
    // member is args[0].
    Dataset lines = OpenBillLines(s.conn, SalesTables(), "");
    fillPricedLines(lines, a.args, 1);
    auto saved = SaveSale(s.conn, lines, SalesEntryOf(sessionOn(a.date), a.args[0]), a.date);
    return doneWith(saved, saved ? *saved : "");
}

// args: bill, how, and the change.
Outcome changeSale(Shop& s, const Action& a) {
    // The member is read from the stored header before editing so the resaved bill keeps its
    // customer.
    const std::string member =
        valueText(s.conn.scalar("select Rcode from BookOut where BillNo = ?", {a.args[0]}));
    Dataset lines = OpenBillLines(s.conn, SalesTables(), a.args[0]);
    if (lines.isEmpty()) {
        return said("refused no bill");
    }
    changeLines(lines, a.args);
    // The bill number as last argument sets this save apart from the new-bill call in sale().
    auto saved = SaveSale(s.conn, lines, SalesEntryOf(sessionOn(a.date), member), a.date, a.args[0]);
    return doneWith(saved, saved ? *saved : "");
}

Outcome deleteSale(Shop& s, const Action& a) {
    // On success the outcome text is the bill number deleted.
    return doneWith(DeleteSale(s.conn, a.args[0]), a.args[0]);
}

// Rules carry the supplier, the action's date and the fixed operator; deleteStockIn passes an
// empty supplier.
StockInRules stockInRules(const std::string& supplier, const Date& date) {
    StockInRules rules;
    rules.supplier = supplier;
    rules.date = date;
    rules.operatorName = Operator;
    return rules;
}

// args: supplier, then code, copies, price per line.
Outcome stockIn(Shop& s, const Action& a) {
    Dataset lines = OpenBillLines(s.conn, StockInTables, "");
    fillPricedLines(lines, a.args, 1);
    // The line check runs first; a rejected set returns its error and nothing is saved.
    if (auto checked = CheckStockInLines(lines); !checked) {
        return failed(checked.error());
    }
    StockInRules rules = stockInRules(a.args[0], a.date);
    // true with an empty bill number saves a new bill; changeStockIn passes false and the existing
    // number.
    auto saved = SaveBill(s.conn, StockInTables, rules, lines, true, "", a.date);
    return doneWith(saved, saved ? *saved : "");
}

Outcome changeStockIn(Shop& s, const Action& a) {
    const std::string supplier =
        valueText(s.conn.scalar("select Supplier from BookIn where BillNo = ?", {a.args[0]}));
    Dataset lines = OpenBillLines(s.conn, StockInTables, a.args[0]);
    if (lines.isEmpty()) {
        return said("refused no bill");
    }
    changeLines(lines, a.args);
    if (auto checked = CheckStockInLines(lines); !checked) {
        return failed(checked.error());
    }
    StockInRules rules = stockInRules(supplier, a.date);
    auto saved = SaveBill(s.conn, StockInTables, rules, lines, false, a.args[0], a.date);
    return doneWith(saved, saved ? *saved : "");
}

Outcome deleteStockIn(Shop& s, const Action& a) {
    StockInRules rules = stockInRules("", a.date);
    return doneWith(DeleteBill(s.conn, StockInTables, rules, a.args[0]), a.args[0]);
}

// args: disc, member, copies, cost price, compensation.
Outcome scrap(Shop& s, const Action& a) {
    // A new scrap row: disc, the member charged (empty for none), copies, cost price and
    // compensation.
    Dataset row = OpenBookRejectEdit(s.conn);
    row.append();
    row.setField("RejectDate", a.date);
    row.setField("Code", a.args[0]);
    row.setField("RCode", a.args[1]);
    row.setField("Quantity", std::stoi(a.args[2]));
    row.setField("Price", money(a.args[3]));
    row.setField("Finesum", money(a.args[4]));
    BookRejectRules rules;
    Outcome o = doneWith(SaveRecord(s.conn, rules, row), a.args[0]);
    // The compensation is charged to the deposit without a posting.
    if (o.done && !a.args[1].empty() && !money(a.args[4]).isZero()) {
        // Recorded negative: a 12-yuan compensation moves the deposit by -120000.
        o.moved["deposit:" + a.args[1]] = -money(a.args[4]).raw();
    }
    return o;
}

// args: the scrap's rowid.
Outcome deleteScrap(Shop& s, const Action& a) {
    // The list is walked until its rowid matches, because the delete works on the list positioned
    // on that row.
    Dataset list = OpenBookRejectList(s.conn);
    for (list.first(); !list.eof(); list.next()) {
        if (list.field("RowId").asText() == a.args[0]) {
            BookRejectRules rules;
            return doneWith(DeleteRecord(s.conn, rules, list), a.args[0]);
        }
    }
    // Reached when no row of the list carries that rowid.
    return said("refused no scrap");
}

// args: member, amount as typed.
Outcome topUp(Shop& s, const Action& a) {
    // The amount goes in as typed text; the outcome reports the new balance, so a replay must
    // reach the same figure.
    auto balance = TopUpDeposit(s.conn, a.date, a.args[0], a.args[1]);
    return doneWith(balance, balance ? balance->toString() : "");
}

Outcome settle(Shop& s, const Action& a) {
    // Same shape as a top-up; the chooser sometimes asks for more than the proposed refund, which
    // this call is expected to refuse.
    auto balance = SettleDeposit(s.conn, a.date, a.args[0], a.args[1]);
    return doneWith(balance, balance ? balance->toString() : "");
}

// args: member, address, and a balance typed over (empty: left as it is).
Outcome editMember(Shop& s, const Action& a) {
    Dataset row = OpenReaderEdit(s.conn, a.args[0]);
    if (row.isEmpty()) {
        return said("refused no member");
    }
    // The balance before the edit is kept so the change can be reported as a difference.
    const Money before = row.field("Deposit").asMoney();
    row.setField("Addr", a.args[1]);
    // An empty third arg leaves the stored balance untouched.
    if (!a.args[2].empty()) {
        row.setField("Deposit", money(a.args[2]));
    }
    ReaderRules rules;
    Outcome o = doneWith(SaveRecord(s.conn, rules, row), a.args[0]);
    if (o.done && !a.args[2].empty()) {
        // 50 yuan typed down to 45 records -50000; a balance typed over with its own value records
        // 0.
        o.moved["deposit:" + row.field("Code").asText()] = (money(a.args[2]) - before).raw();
    }
    return o;
}

// args: code, name, first deposit.
Outcome newMember(Shop& s, const Action& a) {
    // nullopt opens the edit set on no existing member, ready for appending a new one.
    Dataset row = OpenReaderEdit(s.conn, std::nullopt);
    row.append();
    // Defaults come first so the code, name, class and deposit set below override them.
    NewReaderDefaults(row, a.date);
    row.setField("Code", a.args[0]);
    row.setField("Name", a.args[1]);
    row.setField("SortCode", "普通会员");
    // The first deposit goes straight into the record; no moved amount is reported for it.
    row.setField("Deposit", money(a.args[2]));
    ReaderRules rules;
    return doneWith(SaveRecord(s.conn, rules, row), a.args[0]);
}

// args: disc, remarks, and copies added to the stock by hand (empty: none).
Outcome editDisc(Shop& s, const Action& a) {
    Dataset row = OpenBookEdit(s.conn, a.args[0]);
    if (row.isEmpty()) {
        return said("refused no disc");
    }
    row.setField("Remarks", a.args[1]);
    // Copies added may be negative; empty or zero leaves Quantity alone and reports nothing. 12 in
    // stock with 3 added saves 15 and records stock +3.
    const int64_t added = a.args[2].empty() ? 0 : std::stoll(a.args[2]);
    if (added != 0) {
        row.setField("Quantity", row.field("Quantity").asInt() + added);
    }
    BookRules rules;
    Outcome o = doneWith(SaveRecord(s.conn, rules, row), a.args[0]);
    if (o.done && added != 0) {
        o.moved["stock:" + row.field("Code").asText()] = added;
    }
    return o;
}

// args: the date cleared up to.
Outcome clearUpTo(Shop& s, const Action& a) {
    // The date must parse, since it is dereferenced; rebase follows done so offsets move only when
    // history was cleared.
    Outcome o = doneWith(ClearData(s.conn, ClearScope::UpToDate, *Date::parse(a.args[0])), a.args[0]);
    o.rebase = o.done;
    return o;
}

Outcome backup(Shop& s, const Action& a) {
    // The backup file goes inside the shop's backup folder under args[0]; the name is recorded
    // only on success.
    Outcome o = doneWith(BackupDatabase(s.conn, s.backupDir + "/" + a.args[0]), a.args[0]);
    if (o.done) {
        o.backupName = a.args[0];
    }
    return o;
}

Outcome restore(Shop& s, const Action& a) {
    // Restore needs the live database path as well as the backup file; on success the outcome
    // names the backup the database now is.
    Outcome o = doneWith(RestoreDatabase(s.conn, s.dbPath, s.backupDir + "/" + a.args[0]), a.args[0]);
    if (o.done) {
        o.restoredBackup = a.args[0];
    }
    return o;
}

// One row of the dispatch table: the name written to the journal, the weight it is drawn with, and
// its runner.
struct Kind {
    const char* name;
    int weight;
    Outcome (*run)(Shop&, const Action&);
};

// Weights sum to 95; a draw of 45 passes rental (22) and return (20) and lands on sale. A name
// must also match a test in Chooser::args, or that kind never gets args.
const Kind Kinds[] = {
    {"rental", 22, rental},
    {"return", 20, giveBack},
    {"sale", 8, sale},
    {"sale-change", 4, changeSale},
    {"sale-delete", 3, deleteSale},
    {"stock-in", 6, stockIn},
    {"stock-in-change", 3, changeStockIn},
    {"stock-in-delete", 2, deleteStockIn},
    {"scrap", 4, scrap},
    {"scrap-delete", 2, deleteScrap},
    {"top-up", 4, topUp},
    {"settle", 3, settle},
    {"member-edit", 4, editMember},
    {"member-new", 2, newMember},
    {"disc-edit", 4, editDisc},
    {"clear", 1, clearUpTo},
    {"backup", 2, backup},
    {"restore", 1, restore},
};

// The choices, each from the database as it stands; nothing when the action has nothing to act on.
class Chooser {
public:
    // One chooser per ChooseAction call: it reads the database live, shares the caller's
    // generator, and uses seq for the business date and for unique names.
    Chooser(Shop& shop, std::mt19937& rng, int64_t seq) : m_s(shop), m_rng(rng), m_seq(seq) {}

    // nullopt means the kind has nothing to act on now, and the caller draws again.
    std::optional<std::vector<std::string>> args(std::string_view kind) {
        if (kind == "rental") {
            return rental();
        }
        if (kind == "return") {
            return giveBack();
        }
        if (kind == "sale") {
            // A sale takes one copy of each of 1 to 3 discs with stock, for a member half the
            // time, at the price proposed for that member.
            return pricedLines(member(50), discs(between(m_rng, 1, 3), 1), 1,
                               [&](const std::string& code, const std::string& rcode) {
                                   return ProposedOutPrice(m_s.conn, code, rcode);
                               });
        }
        if (kind == "stock-in") {
            // A stock-in takes 1 to 4 discs whatever their stock, up to 5 copies each, from a
            // stored supplier.
            const std::string supplier = pickOne(m_rng, texts(m_s.conn, "select Code from Booksupplier"));
            return pricedLines(supplier, discs(between(m_rng, 1, 4), AnyStock), 5,
                               [&](const std::string& code, const std::string& sup) {
                                   return ProposedInPrice(m_s.conn, code, sup);
                               });
        }
        if (kind == "sale-change" || kind == "stock-in-change") {
            return changeOf(kind == "sale-change" ? "DetailOut" : "DetailIn",
                            kind == "sale-change" ? "BookOut" : "BookIn");
        }
        if (kind == "sale-delete") {
            return one("select BillNo from BookOut");
        }
        if (kind == "stock-in-delete") {
            return one("select BillNo from BookIn");
        }
        if (kind == "scrap") {
            return scrap();
        }
        if (kind == "scrap-delete") {
            return one("select rowid from BookReject");
        }
        if (kind == "top-up") {
            // A top-up of 10 to 200 yuan in steps of ten, as plain yuan text rather than raw.
            return std::vector<std::string>{member(100), std::to_string(between(m_rng, 1, 20) * 10)};
        }
        if (kind == "settle") {
            return settle();
        }
        if (kind == "member-edit") {
            return memberEdit();
        }
        if (kind == "member-new") {
            // Code and name made unique by the sequence number; first deposit 0 to 200 yuan in
            // steps of 50, as raw.
            return std::vector<std::string>{"N" + std::to_string(m_seq), "新会员" + std::to_string(m_seq),
                                            raw(Money::fromYuan(between(m_rng, 0, 4) * 50))};
        }
        if (kind == "disc-edit") {
            // Remarks change on every edit; three times in ten a stock change of -1 to 3 copies is
            // added, which may be 0.
            return std::vector<std::string>{pickOne(m_rng, codes()), "备注" + std::to_string(m_seq),
                                            chance(m_rng, 30) ? std::to_string(between(m_rng, -1, 3)) : ""};
        }
        if (kind == "clear") {
            // Clears up to a date 5 to 40 days before the action's own business date.
            return std::vector<std::string>{BusinessDate(m_seq).addDays(-between(m_rng, 5, 40)).toString()};
        }
        if (kind == "backup") {
            return std::vector<std::string>{"bk" + std::to_string(m_seq) + ".KXB"};
        }
        if (kind == "restore") {
            return restore();
        }
        return std::nullopt;
    }

private:
    // Read once per chooser and cached; callers get a copy.
    std::vector<std::string> codes() {
        if (m_codes.empty()) {
            m_codes = texts(m_s.conn, "select Code from Bookinfo order by Code");
        }
        return m_codes;
    }

    // A member now and then (percent), else a walk-in customer.
    std::string member(int percent) {
        // A walk-in is the empty code, which every runner treats as no member.
        if (!chance(m_rng, percent)) {
            return "";
        }
        return pickOne(m_rng, texts(m_s.conn, "select Code from Readerinfo order by Code"));
    }

    // One value drawn from the query's rows, or nothing when there are none.
    std::optional<std::vector<std::string>> one(std::string_view sql) {
        const std::vector<std::string> all = texts(m_s.conn, sql);
        if (all.empty()) {
            return std::nullopt;
        }
        return std::vector<std::string>{pickOne(m_rng, all)};
    }

    // Distinct discs with at least `minStock` copies.
    std::vector<std::string> discs(int count, int minStock) {
        // Ordered by Code so the same seed draws the same discs.
        const std::vector<std::string> inStock =
            texts(m_s.conn, "select Code from Bookinfo where Quantity >= ? order by Code", {minStock});
        std::vector<std::string> chosen;
        // At most count × 4 draws, repeats skipped: count 5 with only two discs in stock returns
        // at most 2, and none in stock returns empty.
        for (int tries = 0; tries < count * 4 && int(chosen.size()) < count && !inStock.empty(); ++tries) {
            const std::string& c = pickOne(m_rng, inStock);
            if (std::find(chosen.begin(), chosen.end(), c) == chosen.end()) {
                chosen.push_back(c);
            }
        }
        return chosen;
    }

    std::optional<std::vector<std::string>> rental() {
        const std::string code = member(90);
        // args[1] is a placeholder until the payment is worked out below.
        std::vector<std::string> args{code, "0"};
        for (const std::string& d : discs(between(m_rng, 1, 5), 1)) {
            args.push_back(d);
            args.push_back(chance(m_rng, 85) ? "1" : "2");
        }
        // Nothing in stock to rent.
        if (args.size() == 2) {
            return std::nullopt;
        }
        // The lines are built here as the action will build them, on the same date, so the
        // required deposit matches what the save asks.
        const Session session = sessionOn(BusinessDate(m_seq));
        auto found = LookupRentalMember(m_s.conn, code);
        if (!found) {
            return std::nullopt;
        }
        Dataset lines = rentalLines(m_s.conn, session, found->rebate, args, 2);
        const Money required = RentalTotalsOf(lines).deposit;
        const Money free = found->available();
        Money paid = required;
        if (!code.empty()) {
            // A shortfall is paid in full, three times in ten with 10 yuan more: 30 required
            // against 18 free pays 12 or 22.
            if (required > free) {
                paid = required - free + (chance(m_rng, 30) ? Money::fromYuan(10) : Money());
            } else {
                const int how = between(m_rng, 1, 10);
                // Mostly nothing; now and then some of the free deposit handed back, or more paid in.
                paid = how <= 6   ? Money()
                       : how <= 8 ? -std::min(free - required, Money::fromYuan(20))
                                  : Money::fromYuan(20);
            }
        }
        // 30 required with 45 free and a draw of 7 hands back 15 yuan; a walk-in always pays
        // exactly the required deposit.
        args[1] = raw(paid);
        return args;
    }

    std::optional<std::vector<std::string>> giveBack() {
        // Only rentals whose State equals the query's value are offered for return.
        const auto bill = one("select BillNo from Borrowinfo where State = '未还'");
        if (!bill) {
            return std::nullopt;
        }
        // rowid order keeps the ticked list the same for the same seed.
        const std::vector<std::string> rowids =
            texts(m_s.conn, "select rowid from DetailBorrow where Billno = ? and not IsBack order by rowid",
                  {(*bill)[0]});
        const bool hasMember =
            !valueText(m_s.conn.scalar("select RCode from Borrowinfo where BillNo = ?", {(*bill)[0]}))
                 .empty();
        // "only" is drawn just for member bills, a quarter of the time; walk-in bills always take
        // the refund path.
        std::vector<std::string> args{(*bill)[0], hasMember && chance(m_rng, 25) ? "only" : "refund"};
        const bool all = chance(m_rng, 60);
        for (const std::string& r : rowids) {
            if (all || chance(m_rng, 50)) {
                args.push_back(r);
            }
        }
        // If the draws ticked nothing, one line is ticked anyway, unless the bill has no line left
        // out.
        if (args.size() == 2 && !rowids.empty()) {
            args.push_back(pickOne(m_rng, rowids));
        }
        return args;
    }

    // Lines of the discs chosen: 1 to `maxCopies` copies each at the price the window proposes.
    template <typename PriceOf>
    std::optional<std::vector<std::string>> pricedLines(const std::string& party,
                                                        const std::vector<std::string>& chosen, int maxCopies,
                                                        PriceOf&& priceOf) {
        // The party is the member or supplier and is passed to the price lookup too; no chosen
        // discs gives nothing.
        std::vector<std::string> args{party};
        for (const std::string& d : chosen) {
            args.push_back(d);
            args.push_back(std::to_string(between(m_rng, 1, maxCopies)));
            args.push_back(raw(priceOf(d, party)));
        }
        if (args.size() == 1) {
            return std::nullopt;
        }
        return args;
    }

    std::optional<std::vector<std::string>> changeOf(const char* detail, const char* master) {
        const auto bill = one(std::string("select BillNo from ") + master);
        if (!bill) {
            return std::nullopt;
        }
        // The bill's line count decides which changes are possible.
        const int lines = int(valueInt(m_s.conn.scalar(
            std::string("select count(*) from ") + detail + " where Billno = ?", {(*bill)[0]})));
        const int how = between(m_rng, 1, 4);
        std::vector<std::string> args{(*bill)[0]};
        // how 1, or a bill without lines, adds one copy of a random disc at its stored in price,
        // for sales too.
        if (how == 1 || lines == 0) {
            const std::string code = pickOne(m_rng, codes());
            const Money price =
                valueMoney(m_s.conn.scalar("select InPrice from Bookinfo where Code = ?", {code}));
            args.insert(args.end(), {"add", code, "1", raw(price)});
        } else {
            // how 2 drops a line only when at least two exist, else it becomes "fewer", as does
            // how 4; how 3 asks for one more.
            args.insert(args.end(), {how == 2 && lines > 1 ? "drop"
                                     : how == 3            ? "more"
                                                           : "fewer",
                                     std::to_string(between(m_rng, 0, lines - 1))});
        }
        return args;
    }

    std::optional<std::vector<std::string>> scrap() {
        // One copy of a disc with stock at its in price; compensation equals the cost when a
        // member is charged, else zero.
        const std::vector<std::string> d = discs(1, 1);
        if (d.empty()) {
            return std::nullopt;
        }
        const Money cost = valueMoney(m_s.conn.scalar("select InPrice from Bookinfo where Code = ?", {d[0]}));
        const std::string rcode = member(60);
        return std::vector<std::string>{d[0], rcode, "1", raw(cost), raw(rcode.empty() ? Money() : cost)};
    }

    std::optional<std::vector<std::string>> settle() {
        const std::string code = member(100);
        auto deposit = MemberDepositOf(m_s.conn, code);
        // A code without deposit data has nothing to settle.
        if (!deposit) {
            return std::nullopt;
        }
        // Mostly what is free or less; now and then more, which must be refused and change nothing.
        const Money proposed = ProposedRefund(*deposit);
        // Proposed 25 yuan with a draw of 40 asks 25; in the other fifth of cases it asks 30.
        const Money amount = chance(m_rng, 80) ? std::min(proposed, Money::fromYuan(between(m_rng, 1, 60)))
                                               : proposed + Money::fromYuan(5);
        // The amount goes as yuan text, the form settle takes as typed.
        return std::vector<std::string>{code, amount.toString()};
    }

    std::optional<std::vector<std::string>> memberEdit() {
        const std::string code = member(100);
        std::string typed;
        if (chance(m_rng, 30)) {
            const Money now =
                valueMoney(m_s.conn.scalar("select Deposit from Readerinfo where Code = ?", {code}));
            // A typed balance within 10 yuan of the current one, never below zero, as raw.
            typed = raw(std::max(Money(), now + Money::fromYuan(between(m_rng, -10, 10))));
        }
        return std::vector<std::string>{code, "幸福路" + std::to_string(m_seq) + "号", typed};
    }

    std::optional<std::vector<std::string>> restore() {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error_code overload a missing folder ends the loop instead of throwing.
        for (const auto& e : std::filesystem::directory_iterator(m_s.backupDir, ec)) {
            if (e.path().extension() == ".KXB") {
                names.push_back(e.path().filename().string());
            }
        }
        if (names.empty()) {
            return std::nullopt;
        }
        // Directory order is unspecified; sorting makes the pick depend on the seed and the names
        // alone.
        std::sort(names.begin(), names.end());
        return std::vector<std::string>{pickOne(m_rng, names)};
    }

    Shop& m_s;
    std::mt19937& m_rng;
    int64_t m_seq;
    std::vector<std::string> m_codes;
};

} // namespace

std::string Action::text() const {
    // Kind, date, then each arg, all joined by Sep; parse splits it back, empty args included.
    std::string t = kind + Sep + date.toString();
    for (const std::string& a : args) {
        t += Sep + a;
    }
    return t;
}

Action Action::parse(std::string_view text) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        // Consecutive separators give empty fields; the last field runs to the end of the text.
        const size_t at = text.find(Sep, from);
        parts.emplace_back(
            text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) {
            break;
        }
        from = at + 1;
    }
    Action a;
    // at() throws when the kind or date is missing, and the date must parse.
    a.kind = parts.at(0);
    a.date = *Date::parse(parts.at(1));
    a.args.assign(parts.begin() + 2, parts.end());
    return a;
}

Date BusinessDate(int64_t seq) {
    // Integer division: seq 0 to 29 run on the first business day, seq 65 two days later.
    return FirstBusinessDay.addDays(int(seq / 30));
}

Action ChooseAction(Shop& shop, std::mt19937& rng, int64_t seq) {
    int total = 0;
    for (const Kind& k : Kinds) {
        total += k.weight;
    }
    Chooser chooser(shop, rng, seq);
    for (;;) {
        // Draw 1 to total and subtract weights until the draw reaches zero or less; the weights
        // add up to total, so some kind is always reached.
        int at = between(rng, 1, total);
        const Kind* kind = &Kinds[0];
        for (const Kind& k : Kinds) {
            if ((at -= k.weight) <= 0) {
                kind = &k;
                break;
            }
        }
        // Kinds such as top-up and backup always produce args, so the loop ends once one of them
        // is drawn.
        if (auto args = chooser.args(kind->name)) {
            return Action{kind->name, BusinessDate(seq), std::move(*args)};
        }
    }
}

Outcome RunAction(Shop& shop, const Action& action) {
    // The first kind whose name matches runs; only DbError is caught.
    for (const Kind& k : Kinds) {
        if (action.kind == k.name) {
            try {
                return k.run(shop, action);
            } catch (const DbError& e) {
                // Core calls answer with a Result; a throw here is a fault worth seeing in the journal.
                return said("threw " + e.error().message + " " + e.error().detail);
            }
        }
    }
    // An unknown kind is reported in the text rather than thrown.
    return said("unknown action " + action.kind);
}

} // namespace shop::crash
