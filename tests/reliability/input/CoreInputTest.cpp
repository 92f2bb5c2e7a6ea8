// Every core entry that takes what an operator typed, fed every bad input: each is refused with a
// clear Chinese message and changes nothing, or is stored as typed; a search takes it literally.

#include "InputSweep.h"
#include "RentalFixture.h"

#include "admin/Operators.h"
#include "admin/Parameters.h"
#include "bills/LineValues.h"
#include "bills/Sales.h"
#include "bills/StockIn.h"
#include "catalogue/BookReject.h"
#include "catalogue/BookShort.h"
#include "catalogue/Books.h"
#include "catalogue/Vocabulary.h"
#include "data/Bounds.h"
#include "data/Text.h"
#include "maintenance/Maintenance.h"
#include "members/Deposits.h"
#include "members/ReaderTypes.h"
#include "members/Readers.h"
#include "queries/Queries.h"
#include "queries/RentalQueries.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

namespace shop::test {
namespace {

// How an accepted input is judged.
enum class Kind {
    Text,   // stored as typed; beyond `width` characters (when set) it must be refused
    Number, // only zero or an empty box may pass
    Signed, // zero, an empty box and a small negative amount may pass
    Search, // a search: the entry checks its rows itself
};

// The outcome of one input fed to one entry. A default Attempt counts as accepted with nothing
// stored. The judge reads `fault` first, then `result`, then `stored` according to the entry's
// kind.
struct Attempt {
    Result<void> result;
    std::optional<std::string> stored; // read back after it was accepted
    std::string fault;                 // what the entry's own check found wrong
    // The test loop skips such an input entirely. It is not counted in `tried`, no dump is taken,
    // and it is never judged.
    bool boxRefuses = false;           // no number: the box refuses it before core is called
};

class CoreInputSweep;
using Run = std::function<Attempt(CoreInputSweep&, const std::string&)>;

// One parameter of the sweep: a named place where typed text enters core, how an acceptance there
// is judged, and how to run one input through it.
struct Entry {
    std::string name;
    Kind kind;
    Run run;
    // Zero means no width check. The judge applies the width only to Kind::Text, by characters of
    // the trimmed input.
    size_t width = 0;
    // When set, the before-dump is taken after it for every input, so its own changes never count
    // as a change made by the input.
    std::function<void(CoreInputSweep&)> prepare = {}; // before each input, outside the comparison
    // Texts, besides an empty box and "0", that the judge lets a Kind::Number entry accept. Only
    // the Number case reads this.
    std::vector<std::string> inRange = {};             // number inputs this entry rightly takes
};

// Keeps only the error; a success's value is dropped. The caller fills `stored` itself when it
// wants the accepted text compared. One template serves every Result type an entry gets back.
template <class T> Attempt of(const Result<T>& r) {
    Attempt a;
    if (!r) {
        a.result = std::unexpected(r.error());
    }
    return a;
}

// Marks an input that a box in the dialog would never have let through, so core was not called
// with it.
Attempt boxRefuses() {
    Attempt a;
    a.boxRefuses = true;
    return a;
}

// An empty fault gives an accepted Attempt with no fault. A search that returns "" then passes
// unless the database changed.
Attempt faultOf(std::string fault) {
    Attempt a;
    a.fault = std::move(fault);
    return a;
}

// Both strings are taken by value, so folding never alters the caller's text. The cast to unsigned
// char keeps bytes above 127 from reaching std::tolower as negative values. For example, "px1" is
// found in "PX1".
bool containsFolded(std::string hay, std::string needle) {
    auto fold = [](std::string& s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    };
    fold(hay);
    fold(needle);
    return hay.find(needle) != std::string::npos;
}

// Levels, discs and members of the rental fixture, plus discs, members and scraps whose codes hold
// the wildcards, so that a wildcard taken as one shows up in a search.
class CoreInputSweep : public RentalFixture, public ::testing::WithParamInterface<Entry> {
public:
    using RentalFixture::db;
    using RentalFixture::dbPath;
    using RentalFixture::m_dir;
    using RentalFixture::rent;
    using RentalFixture::rentalLines;
    using RentalFixture::session;
    using RentalFixture::ticked;

    // Runs once per test, that is once per entry, before that entry's whole list of inputs.
    void SetUp() override {
        RentalFixture::SetUp();
        // Nothing here is about surviving a power cut; a sync per save would make the sweep minutes.
        db.exec("pragma synchronous = off");
        // These codes hold characters special to a LIKE pattern or to a quoted SQL string. PX1 is
        // the plain control: a search for "P%1" that treated % as a wildcard would return PX1,
        // whose code and name lack the literal "P%1", and literalRows reports it.
        for (const char* code : {"P%1", "U_1", "B\\1", "Q'1", "PX1"}) {
            // Each code gets a disc with stock 9, a member of level 普通 with deposit 50, a scrap of
            // one copy, a register entry, and a stock-in header whose bill number is the code
            // after "JH".
            db.exec("insert into Bookinfo (Code, Name, Quantity, OutPrice) values (?, ?, 9, 10)",
                    {code, std::string("碟") + code});
            db.exec("insert into Readerinfo (Code, Name, SortCode, Deposit) values (?, ?, '普通', 50)",
                    {code, std::string("会员") + code});
            db.exec("insert into BookReject (Code, RCode, Quantity) values (?, ?, 1)", {code, code});
            db.exec("insert into BookShort (Code, Name) values (?, ?)", {code, std::string("缺") + code});
            db.exec("insert into BookIn (BillNo, Dates) values (?, '2006-03-15')",
                    {std::string("JH") + code});
        }
        // This is a second loop because every member rents PX1, which the first loop inserts only
        // in its last pass. Each wildcard member thus owns a rental bill that rental searches by
        // member code can find.
        for (const char* code : {"P%1", "U_1", "B\\1", "Q'1", "PX1"}) {
            rent(code, {{"PX1", 1}});
        }
        // Gives M2 a rental of D1 alongside the wildcard members' bills.
        rent("M2", {{"D1", 1}});
    }

    // A code no other row has.
    std::string fresh() { return "N" + std::to_string(++m_serial); }

    // A new row through its rules: the row filled as a dialog fills it, one field as typed.
    Attempt saveNew(RecordRules& rules, Dataset row, const std::function<void(Dataset&)>& fill,
                    const std::string& column, const Param& value) {
        // The typed field is set after `fill`, so the dialog defaults can never overwrite it. The
        // same dataset then goes to SaveRecord under the entry's rules.
        row.append();
        fill(row);
        row.setField(column, value);
        // Only an accepted save is read back, from the row with the highest rowid in the rules'
        // table. This relies on the save having added the newest row.
        Attempt a = of(SaveRecord(db, rules, row));
        if (a.result) {
            // The column name is quoted as an identifier because it comes from the entry, not from
            // the input.
            a.stored = valueText(db.scalar("select \"" + column + "\" from " + rules.Table() +
                                           " order by rowid desc limit 1"));
        }
        return a;
    }

    // The rows a search gave, each of which must hold the text in one of `columns`.
    static std::string literalRows(Dataset rows, const std::vector<std::string>& columns,
                                   const std::string& typed) {
        // Returns an empty string when every row holds the typed text, else "found" plus the first
        // column of the first row that does not. A blank input is not checked, because a blank
        // search may rightly list every row.
        const std::string text = Trim(typed);
        if (text.empty()) {
            return {};
        }
        for (rows.first(); !rows.eof(); rows.next()) {
            // A row passes when any listed column holds the trimmed text, with case folded. For
            // "p%1", row PX1 holds it neither in Code "PX1" nor in Name "碟PX1", so it is reported.
            const bool holds = std::any_of(columns.begin(), columns.end(), [&](const std::string& c) {
                return containsFolded(rows.field(c).asText(), text);
            });
            if (!holds) {
                return "found " + rows.field(columns.front()).asText();
            }
        }
        return {};
    }

    // The rental bill the return entries' `prepare` opens before each input; their run returns
    // against it.
    std::string lastBill;

private:
    // A new fixture is made for each test, so codes restart at "N1" for every entry. They only
    // need to differ from one another and from the fixture's rows.
    int m_serial = 0;
};

// A number as the boxes and cells turn it into one; what is no number goes on as typed, as a caller
// that skipped the box would pass it.
Param numberOrText(const std::string& typed) {
    // Whole amounts become integers so an integer column receives an integer. For example, "3"
    // parses to a raw value of 3×Scale with no remainder, giving Param(3). "2.5" stays a Money.
    const std::string t = Trim(typed);
    if (const auto m = Money::parse(t)) {
        if (m->raw() % Money::Scale == 0) {
            return Param(static_cast<long long>(m->raw() / Money::Scale));
        }
        return Param(*m);
    }
    // Text that is no number goes on untrimmed, exactly as typed.
    return Param(typed);
}

// Amounts typed in a box that itself refuses what is no number.
std::optional<Money> boxAmount(const std::string& typed) {
    // An empty box gives a default Money rather than a refusal. Other text that does not parse
    // gives nullopt, which the callers turn into boxRefuses.
    const std::string t = Trim(typed);
    return t.empty() ? std::optional<Money>(Money()) : Money::parse(t);
}

// -- Master data ------------------------------------------------------------------------------------

void addMember(std::vector<Entry>& out) {
    // A factory rather than a filler: each call draws a fresh code at that moment, so every saved
    // member of the sweep gets a code of its own. The inner lambda holds the fixture by reference.
    auto fill = [](CoreInputSweep& t) {
        return [&t, code = t.fresh()](Dataset& row) {
            NewReaderDefaults(row, t.session.SysDate);
            row.setField("Code", code);
            row.setField("Name", "会员");
            row.setField("SortCode", "普通");
        };
    };
    // One Text entry per column the member rules list, each with that column's width, so an
    // over-long input that is accepted is reported.
    for (const ReaderText& text : ReaderTexts) {
        out.push_back(
            {"member " + std::string(text.column), Kind::Text,
             [column = std::string(text.column), fill](CoreInputSweep& t, const std::string& typed) {
                 ReaderRules rules;
                 return t.saveNew(rules, OpenReaderEdit(t.db, std::nullopt), fill(t), column, typed);
             },
             size_t(text.width)});
    }
    // Deposit is judged as a Number: of the typed texts, only an empty box or "0" may be accepted.
    out.push_back({"member Deposit", Kind::Number, [fill](CoreInputSweep& t, const std::string& typed) {
                       ReaderRules rules;
                       return t.saveNew(rules, OpenReaderEdit(t.db, std::nullopt), fill(t), "Deposit",
                                        numberOrText(typed));
                   }});
}

// Discs are filled with only a fresh Code and a Name; each entry below replaces one column.
void addDisc(std::vector<Entry>& out) {
    auto fill = [](CoreInputSweep& t) {
        return [code = t.fresh()](Dataset& row) {
            row.setField("Code", code);
            row.setField("Name", "碟");
        };
    };
    // Text columns get the raw input; number columns go through numberOrText, as a cell would turn
    // them.
    auto save = [fill](std::string column, Kind kind, size_t width) {
        return Entry{"disc " + column, kind,
                     [column, kind, fill](CoreInputSweep& t, const std::string& typed) {
                         BookRules rules;
                         return t.saveNew(rules, OpenBookEdit(t.db, std::nullopt), fill(t), column,
                                          kind == Kind::Text ? Param(typed) : numberOrText(typed));
                     },
                     width};
    };
    for (const BookText& text : BookTexts) {
        out.push_back(save(std::string(text.column), Kind::Text, size_t(text.width)));
    }
    // The number columns carry width 0; the judge does not use width for Number anyway.
    for (const char* column : {"Quantity", "InPrice", "OutPrice", "RentPrice"}) {
        out.push_back(save(column, Kind::Number, 0));
    }
}

// All four level entries carry width 20, but the judge reads it only for the Text entry, so only
// Code is held to 20 characters.
void addLevelsAndVocabularies(std::vector<Entry>& out) {
    for (const auto& [column, kind] :
         {std::pair{"Code", Kind::Text}, std::pair{"CeQty", Kind::Number}, std::pair{"Rebate", Kind::Number},
          std::pair{"DayQty", Kind::Number}}) {
        out.push_back({"level " + std::string(column), kind,
                       [column, kind](CoreInputSweep& t, const std::string& typed) {
                           ReaderTypeRules rules;
                           // For the Code entry, saveNew then overwrites this fresh code with the
                           // input.
                           auto fill = [code = t.fresh()](Dataset& row) { row.setField("Code", code); };
                           return t.saveNew(rules, OpenReaderTypeEdit(t.db), fill, column,
                                            kind == Kind::Text ? Param(typed) : numberOrText(typed));
                       },
                       20});
    }
    // The input is parsed by ParseVocabularyCode first. A refusal there returns before any dataset
    // is opened, and the parsed code is what gets saved, with no other field filled.
    for (const VocabularyTable& vocabulary : VocabularyTables()) {
        out.push_back({"vocabulary " + std::string(vocabulary.table), Kind::Text,
                       [&vocabulary](CoreInputSweep& t, const std::string& typed) {
                           const auto code = ParseVocabularyCode(typed, vocabulary);
                           if (!code) {
                               return of(code);
                           }
                           VocabularyRules rules(vocabulary);
                           return t.saveNew(
                               rules, OpenVocabulary(t.db, vocabulary), [](Dataset&) {}, "Code", *code);
                       },
                       vocabulary.width});
    }
}

// The register entries fill a fresh Code and the name 缺碟, then replace one column with the input.
void addRegisterAndScraps(std::vector<Entry>& out) {
    auto shortEntry = [](std::string column, Kind kind, size_t width) {
        return Entry{"register " + column, kind,
                     [column, kind](CoreInputSweep& t, const std::string& typed) {
                         BookShortRules rules;
                         auto fill = [code = t.fresh()](Dataset& row) {
                             row.setField("Code", code);
                             row.setField("Name", "缺碟");
                         };
                         return t.saveNew(rules, OpenBookShortEdit(t.db), fill, column,
                                          kind == Kind::Text ? Param(typed) : numberOrText(typed));
                     },
                     width};
    };
    // Widths come from the register's own table of text columns.
    for (const BookShortText& text : BookShortTexts) {
        out.push_back(shortEntry(std::string(text.column), Kind::Text, text.maxChars));
    }
    // Remarks is added by hand with width 0, so its length is not checked here.
    out.push_back(shortEntry("Remarks", Kind::Text, 0));
    for (const char* column : {"RegQty", "BeBuy", "BookPrice"}) {
        out.push_back(shortEntry(column, Kind::Number, 0));
    }

    // Each scrap starts as one copy of D1 charged to M1 today. For the Code and RCode entries, the
    // input replaces those two.
    auto scrapEntry = [](std::string column, Kind kind, size_t width) {
        return Entry{"scrap " + column, kind,
                     [column, kind](CoreInputSweep& t, const std::string& typed) {
                         Param value = kind == Kind::Text ? Param(typed) : numberOrText(typed);
                         // Finesum goes through ParseCompensation instead of numberOrText. A
                         // refusal there returns without opening the dataset.
                         if (column == "Finesum") {
                             const auto fine = ParseCompensation(typed);
                             if (!fine) {
                                 return of(fine);
                             }
                             value = *fine;
                         }
                         BookRejectRules rules;
                         auto fill = [&t](Dataset& row) {
                             row.setField("RejectDate", t.session.SysDate);
                             row.setField("Code", "D1");
                             row.setField("RCode", "M1");
                             row.setField("Quantity", 1);
                         };
                         return t.saveNew(rules, OpenBookRejectEdit(t.db), fill, column, value);
                     },
                     width};
    };
    // Text widths are 30 for the two codes and 200 for Remarks; the numbers are unchecked for
    // width.
    for (const auto& [column, kind, width] :
         {std::tuple{"Code", Kind::Text, 30}, std::tuple{"RCode", Kind::Text, 30},
          std::tuple{"Remarks", Kind::Text, 200}, std::tuple{"Quantity", Kind::Number, 0},
          std::tuple{"Price", Kind::Number, 0}, std::tuple{"Finesum", Kind::Number, 0}}) {
        out.push_back(scrapEntry(column, kind, size_t(width)));
    }
    // out.back() is the Finesum entry only because it is last in the list above, so this line must
    // stay right after that loop.
    out.back().inRange = {"1000000"}; // a compensation may reach MaxCompensation
}

// -- Deposits, operators, parameters ---------------------------------------------------------------

void addDepositsOperatorsParameters(std::vector<Entry>& out) {
    // The amount goes to core exactly as typed, with no box in between. That is why these are
    // judged as Numbers on the raw text.
    out.push_back({"top-up amount", Kind::Number, [](CoreInputSweep& t, const std::string& typed) {
                       return of(TopUpDeposit(t.db, t.session.SysDate, "M1", typed));
                   }});
    out.push_back({"settlement amount", Kind::Number, [](CoreInputSweep& t, const std::string& typed) {
                       return of(SettleDeposit(t.db, t.session.SysDate, "M1", typed));
                   }});
    // Here the member code is the input and the amount is a fixed "10".
    out.push_back({"top-up member", Kind::Text, [](CoreInputSweep& t, const std::string& typed) {
                       return of(TopUpDeposit(t.db, t.session.SysDate, typed, "10"));
                   }});

    // Each operator entry starts from a valid operator under a fresh code and replaces one of its
    // four fields with the input.
    for (const char* field : {"code", "name", "duty", "password"}) {
        out.push_back({"operator " + std::string(field), Kind::Text,
                       [field = std::string(field)](CoreInputSweep& t, const std::string& typed) {
                           OperatorInput in{t.fresh(), "收银员", "职员", "pw", "pw"};
                           // The reference picks the single field of `in` that the input
                           // overwrites.
                           std::string& to = field == "code"   ? in.code
                                             : field == "name" ? in.name
                                             : field == "duty" ? in.duty
                                                               : in.password;
                           to = typed;
                           // The confirmation matches, so a password is never refused merely for
                           // not matching.
                           if (field == "password") {
                               in.confirm = typed;
                           }
                           Attempt a = of(AddOperator(t.db, in));
                           if (a.result) {
                               // The operator is read back under the trimmed code. "(gone)" stands
                               // for an accepted operator that cannot be read back.
                               const auto stored = ReadOperator(t.db, Trim(in.code));
                               // The password is never read back, so `stored` is the input itself;
                               // whether it was kept is checked by logging in below.
                               a.stored = !stored               ? std::string("(gone)")
                                          : field == "password" ? typed
                                          : field == "code"     ? stored->code
                                          : field == "name"     ? stored->name
                                                                : stored->duty;
                               if (field == "password" && !CheckLogin(t.db, in.code, typed)) {
                                   a.fault = "the password typed does not log in";
                               }
                           }
                           return a;
                       }});
    }

    using Set = std::function<bool(ShopParameters&, const std::string&)>;
    // Each setter changes one field of the read parameters. The text setters always return true
    // through the comma operator; the number setters return false where a box would refuse.
    const std::vector<std::tuple<const char*, Kind, Set>> parameters{
        {"CorpName", Kind::Text,
         [](ShopParameters& p, const std::string& s) { return p.corpName = s, true; }},
        {"Tel", Kind::Text, [](ShopParameters& p, const std::string& s) { return p.tel = s, true; }},
        {"Fax", Kind::Text, [](ShopParameters& p, const std::string& s) { return p.fax = s, true; }},
        {"Addr", Kind::Text, [](ShopParameters& p, const std::string& s) { return p.addr = s, true; }},
        {"Remarks", Kind::Text, [](ShopParameters& p, const std::string& s) { return p.remarks = s, true; }},
        {"PianRent", Kind::Number,
         [](ShopParameters& p, const std::string& s) {
             const auto m = boxAmount(s);
             // The assignment runs only when `m` holds a value, and the expression is then true.
             return m && (p.pianRent = *m, true);
         }},
        {"RowQty", Kind::Number,
         [](ShopParameters& p, const std::string& s) {
             const auto m = boxAmount(s);
             // RowQty must be whole and fit an int. For example, "2.5" leaves a remainder and
             // "99999999999" exceeds INT32_MAX, so the box refuses both.
             if (!m || m->raw() % Money::Scale != 0 || m->raw() / Money::Scale > INT32_MAX ||
                 m->raw() / Money::Scale < INT32_MIN) {
                 return false;
             }
             p.rowQty = int(m->raw() / Money::Scale);
             return true;
         }},
    };
    for (const auto& [column, kind, set] : parameters) {
        out.push_back({"parameter " + std::string(column), kind,
                       [column, set](CoreInputSweep& t, const std::string& typed) {
                           // The current parameters are read, one field is changed, and the whole
                           // set is saved. The stored text is read from the AcctInfo column of the
                           // same name.
                           ShopParameters p = ReadShopParameters(t.db);
                           if (!set(p, typed)) {
                               return boxRefuses();
                           }
                           Attempt a = of(SaveShopParameters(t.db, p, t.session));
                           if (a.result) {
                               a.stored =
                                   valueText(t.db.scalar("select " + std::string(column) + " from AcctInfo"));
                           }
                           return a;
                       }});
    }
}

// -- Bills ---------------------------------------------------------------------------------------------

// One line of D1 with one field as typed.
Dataset lineWith(CoreInputSweep& t, const BillTables& tables, const std::string& column,
                 const std::string& typed) {
    // Builds a valid line (one D1 at 10, summing 10) before one column gets the input. Code and
    // ReMarks take the raw input, the other columns go through numberOrText, and the line is
    // posted so the dataset holds it as saved.
    Dataset lines = OpenBillLines(t.db, tables, "");
    lines.append();
    lines.setField("Code", "D1");
    lines.setField("Quantity", 1);
    lines.setField("Price", Money::fromYuan(10));
    lines.setField("Sums", Money::fromYuan(10));
    lines.setField(column, column == "Code" || column == "ReMarks" ? Param(typed) : numberOrText(typed));
    lines.post();
    return lines;
}

// Reads the column from the newest row of the detail or header table, but only when the attempt
// was accepted.
Attempt storedLine(CoreInputSweep& t, Attempt a, const std::string& detail, const std::string& column) {
    if (a.result) {
        a.stored =
            valueText(t.db.scalar("select " + column + " from " + detail + " order by rowid desc limit 1"));
    }
    return a;
}

// A stock-in's or sale's line fields, and the header's one box, with the widths of their columns
// (0: none checked here).
struct BillField {
    // Either a real line column or the name of the header's single box, which is not a detail
    // column and is routed apart.
    const char* column;
    Kind kind;
    size_t width = 0;
};
// The header's name comes last, so the three bill kinds share the same four line fields.
std::vector<BillField> lineFieldsAnd(const char* header, size_t headerWidth) {
    return {{"Code", Kind::Text},
            {"Quantity", Kind::Number},
            {"Price", Kind::Number},
            {"ReMarks", Kind::Text, LineRemarkWidth},
            {header, Kind::Text, headerWidth}};
}

void addBills(std::vector<Entry>& out) {
    // Static, so the lambdas, which run long after this call, can name it without capturing it.
    static const BillTables In{"BookIn", "DetailIn", "BillNo"};
    for (const auto& [column, kind, width] : lineFieldsAnd("supplier", SupplierWidth)) {
        out.push_back({"stock-in " + std::string(column), kind,
                       [column](CoreInputSweep& t, const std::string& typed) {
                           // For the header entry, the line gets an empty ReMarks, so it stays
                           // valid, and the input goes to the supplier instead.
                           const bool header = std::string(column) == "supplier";
                           Dataset lines = lineWith(t, In, header ? "ReMarks" : column, header ? "" : typed);
                           // The lines are checked as the dialog checks them. A refusal there
                           // returns before SaveBill is called.
                           if (auto checked = CheckStockInLines(lines); !checked) {
                               return of(checked);
                           }
                           StockInRules rules;
                           rules.supplier = header ? typed : "新华音像";
                           rules.date = t.session.SysDate;
                           rules.operatorName = "管理员";
                           const Attempt a =
                               of(SaveBill(t.db, In, rules, lines, true, "", t.session.SysDate));
                           return header ? storedLine(t, a, "BookIn", "Supplier")
                                         : storedLine(t, a, "DetailIn", column);
                       },
                       width});
    }
    // A member code is refused as no member's before its width matters.
    for (const auto& [column, kind, width] : lineFieldsAnd("member", 0)) {
        out.push_back(
            {"sale " + std::string(column), kind,
             [column](CoreInputSweep& t, const std::string& typed) {
                 // For the header entry, the input is the member code of the sale; every other
                 // entry sells to M1.
                 const bool header = std::string(column) == "member";
                 Dataset lines = lineWith(t, SalesTables(), header ? "ReMarks" : column, header ? "" : typed);
                 const Attempt a = of(SaveSale(t.db, lines, SalesEntryOf(t.session, header ? typed : "M1"),
                                               t.session.SysDate));
                 return header ? storedLine(t, a, "BookOut", "Rcode") : storedLine(t, a, "DetailOut", column);
             },
             width});
    }
    // Six boxes of a new rental: four line cells, the member code and the amount paid. Only the
    // paid box is Signed, allowing a small negative amount.
    for (const auto& [column, kind] : {std::pair{"Code", Kind::Text}, std::pair{"Quantity", Kind::Number},
                                       std::pair{"Price", Kind::Number}, std::pair{"RentPrice", Kind::Number},
                                       std::pair{"member", Kind::Text}, std::pair{"paid", Kind::Signed}}) {
        out.push_back(
            {"rental " + std::string(column), kind, [column](CoreInputSweep& t, const std::string& typed) {
                 const std::string field = column;
                 Dataset lines = t.rentalLines({{"D1", 1}});
                 lines.first();
                 if (field != "member" && field != "paid") {
                     // The line amounts are recomputed after the edit, so totals derived from the
                     // typed cell follow it as a cell edit would.
                     lines.edit();
                     lines.setField(field, field == "Code" ? Param(typed) : numberOrText(typed));
                     UpdateRentalLineAmounts(lines);
                     lines.post();
                 }
                 // Paid stays a default Money for every entry but the paid box, whose unparsable
                 // input is treated as a box refusal.
                 Money paid;
                 if (field == "paid") {
                     const auto m = boxAmount(typed);
                     if (!m) {
                         return boxRefuses();
                     }
                     paid = *m;
                 }
                 const auto saved =
                     SaveRental(t.db, t.session, lines, field == "member" ? typed : "M1", paid);
                 if (field == "member") {
                     return storedLine(t, of(saved), "Borrowinfo", "RCode");
                 }
                 // For the paid box, Quantity is read back only to show a row was saved; Signed
                 // entries never compare stored text.
                 return storedLine(t, of(saved), "DetailBorrow", field == "paid" ? "Quantity" : field);
             }});
    }
    // Runs before each input: stock of D1 is raised to 50 so the repeated rentals never run out,
    // then M1 opens a new rental with 25 paid, whose bill number the return uses.
    auto openRental = [](CoreInputSweep& t) {
        t.db.exec("update Bookinfo set Quantity = 50 where Code = 'D1'");
        t.lastBill = t.rent("M1", {{"D1", 1}}, Money::fromYuan(25));
    };
    for (const char* box : {"本次租金", "退押金"}) {
        // A refund below zero is rent beyond the deposit, paid in cash.
        out.push_back({"return " + std::string(box),
                       std::string(box) == "退押金" ? Kind::Signed : Kind::Number,
                       [box = std::string(box)](CoreInputSweep& t, const std::string& typed) {
                           // The box's own parse refuses first, with its message judged for
                           // clarity.
                           const auto amount = ParseAmountBox(typed, box);
                           if (!amount) {
                               return of(amount);
                           }
                           Dataset lines = t.ticked(t.lastBill, {0});
                           const bool rent = box == "本次租金";
                           // The box not under test gets a fixed value: 2 of rent or 23 of refund,
                           // which together make the 25 paid in openRental.
                           return of(ReturnWithRefund(t.db, t.session.SysDate, t.lastBill, lines,
                                                      rent ? *amount : Money::fromYuan(2),
                                                      rent ? Money::fromYuan(23) : *amount));
                       },
                       0, openRental});
    }
}

// -- Searches, conditions and maintenance names ----------------------------------------------------

void addSearches(std::vector<Entry>& out) {
    using Search = std::function<std::string(CoreInputSweep&, const std::string&)>;
    // Each search returns "" when its rows are all literal matches, or the text of a fault.
    const std::vector<std::pair<std::string, Search>> searches{
        {"disc quick search",
         [](CoreInputSweep& t, const std::string& s) {
             return t.literalRows(SearchBooks(t.db, s), {"Code", "Name", "Scode"}, s);
         }},
        {"member quick search",
         [](CoreInputSweep& t, const std::string& s) {
             return t.literalRows(SearchReaders(t.db, s), {"Code", "Name"}, s);
         }},
        {"disc filter name",
         [](CoreInputSweep& t, const std::string& s) {
             BookFilter f;
             f.name = s;
             f.quantity = "0";
             const auto c = BookCondition(f);
             // A refused condition passes only when its message is clear, because UnclearMessage's
             // non-empty text becomes the fault.
             return c ? t.literalRows(FilterBooks(t.db, *c), {"Name"}, s) : UnclearMessage(c.error());
         }},
        {"member filter address",
         [](CoreInputSweep& t, const std::string& s) {
             ReaderFilter f;
             f.addr = s;
             return t.literalRows(FilterReaders(t.db, ReaderCondition(f)), {"Addr"}, s);
         }},
        {"scrap search",
         [](CoreInputSweep& t, const std::string& s) {
             // The scrap search gets the input as its first argument and an empty second one;
             // every returned row must hold the input in Code.
             return t.literalRows(OpenBookRejectList(t.db, BookRejectSearch(s, "")), {"Code"}, s);
         }},
        {"register quick search",
         [](CoreInputSweep& t, const std::string& s) {
             const auto c = BookShortQuickSearch(s);
             return c ? t.literalRows(OpenBookShortList(t.db, *c), {"Code", "Name"}, s)
                      : UnclearMessage(c.error());
         }},
        {"open rentals by member",
         [](CoreInputSweep& t, const std::string& s) {
             // Columns are not checked here: any open rental found for a non-blank input counts as
             // a fault, reported by its bill number.
             ReturnSearch search;
             search.memberCode = s;
             Dataset rows = FindOpenRentals(t.db, search);
             return Trim(s).empty() || rows.isEmpty() ? std::string()
                                                      : "found " + rows.field("BillNo").asText();
         }},
        {"bills by number",
         [](CoreInputSweep& t, const std::string& s) {
             // The date range is wide enough that bill dates do not filter. The "JH" stock-in
             // bills from SetUp are what a wildcard could wrongly match.
             return t.literalRows(FindBills(t.db, "BookIn", Date(2000, 1, 1), Date(2030, 1, 1), s),
                                  {"BillNo"}, s);
         }},
        {"rental query member",
         [](CoreInputSweep& t, const std::string& s) {
             BorrowFilter f;
             f.from = Date(2000, 1, 1);
             f.to = Date(2030, 1, 1);
             f.memberCode = s;
             const auto q = BorrowBillsQuery(t.db, BorrowCondition(f));
             return t.literalRows(OpenQuery(t.db, q), {"RCode"}, s);
         }},
    };
    // Wrapping in faultOf leaves the result accepted, so the Search case of the judge adds only
    // the check that nothing changed.
    for (const auto& [name, search] : searches) {
        out.push_back({name, Kind::Search, [search](CoreInputSweep& t, const std::string& typed) {
                           return faultOf(search(t, typed));
                       }});
    }
    // Up to five digits are a number the filter may take. For other non-blank input, an accepted
    // condition is a fault. For example, "12" passes, while an accepted "1e3" is reported as taken
    // as a number.
    out.push_back({"disc filter quantity", Kind::Search, [](CoreInputSweep&, const std::string& typed) {
                       BookFilter f;
                       f.quantity = typed;
                       const auto c = BookCondition(f);
                       const std::string t = Trim(typed);
                       const bool number =
                           !t.empty() && std::all_of(t.begin(), t.end(), ::isdigit) && t.size() <= 5;
                       return number || t.empty() || !c ? of(c) : faultOf("taken as a number");
                   }});
}

void addMaintenance(std::vector<Entry>& out) {
    // The name is typed in a save-file dialog; the backup lands under exactly that name or not at all.
    out.push_back({"backup file name", Kind::Text, [](CoreInputSweep& t, const std::string& typed) {
                       const std::filesystem::path folder = t.m_dir.path() / t.fresh();
                       std::filesystem::create_directory(folder);
                       Attempt a = of(BackupDatabase(t.db, (folder / typed).string()));
                       std::vector<std::string> names;
                       for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                           names.push_back(entry.path().filename().string());
                       }
                       // One file gives its name, to be compared with the input. Several files
                       // give a count, which will not compare equal to the input.
                       if (a.result) {
                           a.stored =
                               names.size() == 1 ? names.front() : std::to_string(names.size()) + " files";
                       } else if (!names.empty()) {
                           a.fault = "a refused backup left " + names.front();
                       }
                       return a;
                   }});
    // No input names a backup, so any restore that succeeds is a fault. If the connection is left
    // closed, the test loop reopens it.
    out.push_back({"restore file name", Kind::Text, [](CoreInputSweep& t, const std::string& typed) {
                       const std::string path = t.dbPath();
                       Attempt a = of(RestoreDatabase(t.db, path, (t.m_dir.path() / typed).string()));
                       if (a.result) {
                           a.fault = "restored from a file that is no backup";
                       }
                       return a;
                   }});
}

// The order here fixes each entry's parameter index, which ends its test name.
std::vector<Entry> Entries() {
    std::vector<Entry> out;
    addMember(out);
    addDisc(out);
    addLevelsAndVocabularies(out);
    addRegisterAndScraps(out);
    addDepositsOperatorsParameters(out);
    addBills(out);
    addSearches(out);
    addMaintenance(out);
    return out;
}

// Order matters: an entry's own fault wins, then a refusal must carry a clear message and leave
// the database unchanged, and only an acceptance is judged by kind.
std::string judge(const Entry& entry, const std::string& typed, const Attempt& a, bool changed) {
    if (!a.fault.empty()) {
        return a.fault;
    }
    if (!a.result) {
        if (auto unclear = UnclearMessage(a.result.error()); !unclear.empty()) {
            return unclear;
        }
        return changed ? "refused, yet the database changed" : "";
    }
    const std::string t = Trim(typed);
    switch (entry.kind) {
    case Kind::Text:
        // The width counts characters of the trimmed input, not bytes, so Chinese text is held to
        // the same width.
        if (entry.width > 0 && CharCount(t) > entry.width) {
            return "accepted beyond " + std::to_string(entry.width) + " characters";
        }
        if (a.stored && !StoredAsTyped(typed, *a.stored)) {
            return "stored as \"" + Excerpt(*a.stored) + "\"";
        }
        return {};
    case Kind::Number:
        // count gives how many times the text appears in inRange; any non-zero count accepts it.
        // For example, "1000000" passes for Finesum.
        return t.empty() || t == "0" || std::ranges::count(entry.inRange, t) ? "" : "accepted";
    case Kind::Signed:
        // Beyond zero and an empty box, only the two small negative amounts "-1" and "-0.01" are
        // allowed.
        return t.empty() || t == "0" || t == "-1" || t == "-0.01" ? "" : "accepted";
    case Kind::Search:
        return changed ? "a search changed the database" : "";
    }
    return {};
}

TEST_P(CoreInputSweep, EveryBadInputIsRefusedClearlyOrStoredAsTyped) {
    // One test per entry: every bad input is run in turn and failures are gathered, so one report
    // lists them all.
    const Entry& entry = GetParam();
    int tried = 0;
    std::vector<std::string> failures;
    // Holds the dump after the last judged input, saving a second dump when nothing was prepared
    // in between.
    std::string after;
    for (const Typed& in : BadInputs()) {
        if (entry.prepare) {
            entry.prepare(*this);
        }
        // What the last input left is what this one starts from, unless it was prepared anew.
        const std::string before = after.empty() || entry.prepare ? DumpDatabase(db) : after;
        // An exception from the run becomes a fault, so the remaining inputs still run.
        Attempt a;
        try {
            a = entry.run(*this, in.text);
        } catch (const std::exception& e) {
            a.fault = std::string("threw: ") + e.what();
        }
        // The skip comes before the dump, so `after` still holds the previous judged state, which
        // remains what the next input starts from.
        if (a.boxRefuses) {
            continue;
        }
        ++tried;
        // The connection is reopened so later inputs can run. The note appended makes the fault
        // non-empty, so the judge always reports it.
        if (!db.isOpen()) {
            db.open(dbPath());
            a.fault += " (the connection was left closed)";
        }
        // This dump becomes the next input's starting state unless that entry prepares anew.
        after = DumpDatabase(db);
        const bool changed = after != before;
        if (auto why = judge(entry, in.text, a, changed); !why.empty()) {
            failures.push_back(std::string(in.label) + ": " + why);
        }
    }
    RecordProperty("inputs", tried);
    // Each failure is cut to 160 characters so one bad input cannot swamp the report.
    EXPECT_TRUE(failures.empty()) << entry.name << " (" << tried << " inputs):\n  " << [&] {
        std::string s;
        for (const auto& f : failures) {
            s += Excerpt(f, 160) + "\n  ";
        }
        return s;
    }();
}

// Each Entry becomes one test, named from its name with every non-alphanumeric byte turned to an
// underscore.
INSTANTIATE_TEST_SUITE_P(Entries, CoreInputSweep, ::testing::ValuesIn(Entries()),
                         [](const ::testing::TestParamInfo<Entry>& param) {
                             std::string name;
                             for (char c : param.param.name) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             // Chinese box names become their index.
                             return name + "_" + std::to_string(param.index);
                         });

} // namespace
} // namespace shop::test
