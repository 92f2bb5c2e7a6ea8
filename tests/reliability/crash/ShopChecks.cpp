#include "ShopChecks.h"

#include "data/Value.h"

#include <cstdio>
#include <exception>

namespace shop::crash {

namespace {

// Money columns are REAL rounded to four decimals: compared in ten-thousandths.
#define RAW(x) "cast(round(coalesce(" x ", 0) * 10000) as integer)"

// Each relation: rows of (code, stored minus history). A member's deposit, as the code moves it:
//   Deposit = FirstDepo                       registration (the member dialog, once)
//           + sum(ReaderAdd.Addsum)           top-ups, settlements, rental payments above 0
//           + rental payments of 0 or less    (handed back from the free deposit; no posting)
//           - deposit of lines returned with refund            (no posting)
//           - rent taken on a return only                      (no posting)
//           - scrap compensation charged                       (no posting)
//           + a balance typed over in the member dialog        (no posting)
// The lines marked "no posting" are what the harness carries as the offset.
struct Relation {
    const char* name;
    const char* sql;
};

const Relation Relations[] = {
    // stock = in - sold - rented and not back - scrapped (+ typed by hand, + history cleared)
    {"stock", "select Code, Quantity"
              " - coalesce((select sum(Quantity) from DetailIn where Code = b.Code), 0)"
              " + coalesce((select sum(Quantity) from DetailOut where Code = b.Code), 0)"
              " + coalesce((select sum(Quantity) from DetailBorrow where Code = b.Code and not IsBack), 0)"
              " + coalesce((select sum(Quantity) from BookReject where Code = b.Code), 0) from Bookinfo b"},
    {"times", "select Code, Times"
              " - coalesce((select sum(Quantity) from DetailBorrow where Code = b.Code and IsBack), 0)"
              " from Bookinfo b"},
    {"thisqty",
     "select Code, ThisQty - coalesce((select sum(d.Quantity) from DetailBorrow d join Borrowinfo h"
     " on h.BillNo = d.Billno where h.RCode = r.Code and not d.IsBack), 0) from Readerinfo r"},
    {"totalqty",
     "select Code, TotalQty - coalesce((select sum(TotalQty) from Borrowinfo where RCode = r.Code), 0)"
     " from Readerinfo r"},
    {"deposit", "select Code, " RAW("Deposit") " - " RAW("FirstDepo") " - coalesce((select sum(" RAW(
                    "Addsum") ") from ReaderAdd where Code = r.Code), 0) from Readerinfo r"},
};

// Each rule: rows that break it (the first is shown).
struct Rule {
    const char* name;
    const char* sql;
};

const Rule Rules[] = {
    {"rental header without lines",
     "select BillNo from Borrowinfo h where not exists (select 1 from DetailBorrow where Billno = h.BillNo)"},
    {"stock-in header without lines",
     "select BillNo from BookIn h where not exists (select 1 from DetailIn where Billno = h.BillNo)"},
    {"sales header without lines",
     "select BillNo from BookOut h where not exists (select 1 from DetailOut where Billno = h.BillNo)"},
    {"rental line without header",
     "select Billno from DetailBorrow d where not exists (select 1 from Borrowinfo where BillNo = d.Billno)"},
    {"stock-in line without header",
     "select Billno from DetailIn d where not exists (select 1 from BookIn where BillNo = d.Billno)"},
    {"sales line without header",
     "select Billno from DetailOut d where not exists (select 1 from BookOut where BillNo = d.Billno)"},
    {"rental header disagrees with its lines", "select BillNo from Borrowinfo h where TotalQty <> (select "
                                               "sum(Quantity) from DetailBorrow where Billno = "
                                               "h.BillNo) or " RAW("Deposit") " <> (select sum(" RAW(
                                                   "Sums") ") from DetailBorrow where Billno = h.BillNo)"},
    {"rental state disagrees with its lines",
     "select BillNo from Borrowinfo h where (State = '已还') <>"
     " not exists (select 1 from DetailBorrow where Billno = h.BillNo and not IsBack)"
     " or State not in ('已还', '未还')"},
    // The return rows of a bill add up to its header (see BorrowReturn in the schema).
    {"return row without its rental",
     "select BillNo from BorrowReturn e where not exists (select 1 from Borrowinfo where BillNo = e.BillNo)"},
    {"rental header disagrees with its return rows",
     "select b.BillNo from Borrowinfo b join (select BillNo, sum(" RAW("BackDepo") ") as back, sum(" RAW(
         "RentSum") ") as rent, max(rowid) as last from BorrowReturn group by BillNo) e on e.BillNo = "
                    "b.BillNo"
                    " where e.back <> " RAW("b.BackDepo") " or e.rent <> " RAW(
                        "b.BeRentSum") " or (select Dates from"
                                       " BorrowReturn where rowid = e.last) is not b.ReturnDate"},
};

std::string cellText(const Value& v) {
    switch (v.index()) {
    case 0:
        return "null";
    case 1:
        return std::to_string(std::get<int64_t>(v));
    case 2: {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(v));
        return std::string("r") + buf;
    }
    default:
        return "'" + std::get<std::string>(v) + "'";
    }
}

} // namespace

Offsets MeasureOffsets(Connection& conn) {
    Offsets out;
    for (const Relation& r : Relations) {
        Statement st = conn.prepare(r.sql);
        while (st.step()) {
            if (const int64_t diff = valueInt(st.column(1)); diff != 0) {
                out[std::string(r.name) + ":" + valueText(st.column(0))] = diff;
            }
        }
    }
    return out;
}

std::vector<Violation> CheckShop(Connection& conn, const Offsets& expected) {
    std::vector<Violation> found;
    for (const Rule& r : Rules) {
        Statement st = conn.prepare(r.sql);
        if (st.step()) {
            found.push_back({r.name, valueText(st.column(0))});
        }
    }
    const Offsets measured = MeasureOffsets(conn);
    auto differs = [&](const std::string& key, int64_t want, int64_t got) {
        if (want != got) {
            found.push_back(
                {"relation " + key.substr(0, key.find(':')),
                 key + " is off by " + std::to_string(got) + ", expected " + std::to_string(want)});
        }
    };
    for (const auto& [key, got] : measured) {
        const auto it = expected.find(key);
        differs(key, it == expected.end() ? 0 : it->second, got);
    }
    for (const auto& [key, want] : expected) {
        if (!measured.contains(key)) {
            differs(key, want, 0);
        }
    }
    return found;
}

std::vector<Violation> CheckEngine(Connection& conn) {
    std::vector<Violation> found;
    const std::string verdict = valueText(conn.scalar("pragma integrity_check"));
    if (verdict != "ok") {
        found.push_back({"integrity_check", verdict});
    }
    // Rows only where a page fails its check.
    Statement st = conn.prepare("pragma cipher_integrity_check");
    if (st.step()) {
        found.push_back({"cipher_integrity_check", valueText(st.column(0))});
    }
    // Each search index must match the rows it indexes (the engine raises an error when not).
    std::vector<std::string> indexes;
    {
        Statement vt =
            conn.prepare("select name from pragma_table_list where schema = 'main' and type = 'virtual'");
        while (vt.step()) {
            indexes.push_back(valueText(vt.column(0)));
        }
    }
    for (const std::string& ix : indexes) {
        try {
            conn.exec("insert into \"" + ix + "\"(\"" + ix + "\") values ('integrity-check')");
        } catch (const std::exception& e) {
            found.push_back({"search index " + ix, e.what()});
        }
    }
    return found;
}

std::string DumpDatabase(Connection& conn) {
    std::string out;
    std::vector<std::string> tables;
    {
        Statement st = conn.prepare(
            // Plain tables only: a search index and its shadow tables are derived from them.
            "select name from pragma_table_list where schema = 'main' and type = 'table' order by name");
        while (st.step()) {
            tables.push_back(valueText(st.column(0)));
        }
    }
    for (const std::string& t : tables) {
        out += "== " + t + "\n";
        Statement st = conn.prepare("select rowid, * from \"" + t + "\" order by rowid");
        while (st.step()) {
            for (int i = 0; i < st.columnCount(); ++i) {
                out += (i ? "|" : "") + cellText(st.column(i));
            }
            out += "\n";
        }
    }
    return out;
}

std::string FirstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        ++at;
    }
    const size_t line = a.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = line == std::string::npos ? 0 : line + 1;
    const size_t table = a.rfind("== ", from);
    auto lineAt = [from](const std::string& s) { return s.substr(from, s.find('\n', from) - from); };
    return (table == std::string::npos ? std::string()
                                       : a.substr(table, a.find('\n', table) - table) + ": ") +
           "[" + lineAt(a) + "] vs [" + lineAt(b) + "]";
}

} // namespace shop::crash
