/*
 * Keeps the SystemUser operators and their UserModule rights rows, and loads the shop settings
 * into the session. Reads go straight through prepared statements. Each change (add, change,
 * delete, grant, own password) runs its body inside InTransaction, where a failed check throws
 * through refuse. Add and change share checkedInput, which trims the boxes and then tests
 * completeness, passwords and code clash in that order. Delete and grant both end by calling
 * SomeoneCanOpenOperatorRights after their writes, so the check sees the table as they leave it.
 */
#include "Operators.h"

#include "Passwords.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Text.h"
#include "data/UnitOfWork.h"

namespace shop {

namespace {

// Codes compare as the table compares them (letters without case).
bool sameCode(std::string_view a, std::string_view b) {
    // Both sides go through foldCase, so "admin" and "ADMIN" count as the same code here.
    return foldCase(a) == foldCase(b);
}

// The code matches without case but the duty must match exactly, so an Admin with any other duty
// is handled as an ordinary operator.
bool isSuperUser(std::string_view code, std::string_view duty) {
    return sameCode(code, SuperUserCode) && duty == SuperUserDuty;
}

struct StoredOperator {
    std::string code;
    std::string duty;
    std::string password; // the stored hash, for checks only
};

// Returns the row as stored, so callers use stored->code (the table's own spelling) in later
// statements rather than the code they were given; nullopt when no row matches.
std::optional<StoredOperator> storedOperator(Connection& conn, std::string_view code) {
    Statement st = conn.prepare("select UseCode, Duty, Passwords from SystemUser where UseCode = ?");
    st.bindAll({code});
    if (!st.step()) {
        return std::nullopt;
    }
    return StoredOperator{valueText(st.column(0)), valueText(st.column(1)), valueText(st.column(2))};
}

// The scalar is null when no row matches, so a non-null result means some operator already holds
// the code.
bool codeTaken(Connection& conn, std::string_view code) {
    return !valueIsNull(conn.scalar("select 1 from SystemUser where UseCode = ?", {code}));
}

// Throwing lets a check stop the transaction body from any depth; the message is the text the
// dialog shows.
[[noreturn]] void refuse(std::string_view message) {
    throw RefusalError(std::string(message));
}

// The checks both the add and the change make, in the order the dialog answers them.
OperatorInput checkedInput(Connection& conn, std::string_view storedCode, const OperatorInput& typed) {
    // Copies the input so the untouched flag and the password boxes pass through as typed; only
    // code, name and duty are trimmed.
    OperatorInput in = typed;
    in.code = Trim(typed.code);
    in.name = Trim(typed.name);
    in.duty = Trim(typed.duty);
    if (in.code.empty() || in.name.empty() || in.duty.empty()) {
        refuse(OperatorIncomplete);
    }
    // Gets the untrimmed input; OperatorPasswordsAgree trims only the confirmation, and only when
    // checking it against a stored hash.
    if (!OperatorPasswordsAgree(conn, storedCode, typed)) {
        refuse(OperatorPasswordsDiffer);
    }
    // A taken code is allowed only when it is the operator's own, compared without case; in an add
    // storedCode is empty and the trimmed code is not, so any taken code is refused.
    if (codeTaken(conn, in.code) && !sameCode(in.code, storedCode)) {
        refuse(OperatorCodeTaken);
    }
    return in;
}

void insertRights(Connection& conn, std::string_view code, const ModuleRights& rights) {
    // Replaces rather than adds: the old rows go first, then one row per module 0..20, so an
    // all-false ModuleRights leaves exactly 21 rows with Ifcheck false.
    conn.exec("delete from UserModule where Usecode = ?", {code});
    for (int n = 0; n < ModuleCount; ++n) {
        conn.exec("insert into UserModule (Usecode, ModuleId, Ifcheck) values (?, ?, ?)",
                  {code, n, rights[size_t(n)]});
    }
}

} // namespace

std::vector<std::string> OperatorCodes(Connection& conn) {
    std::vector<std::string> codes;
    Statement st = conn.prepare("select UseCode from SystemUser");
    while (st.step()) {
        codes.push_back(valueText(st.column(0)));
    }
    return codes;
}

std::optional<std::string> OperatorName(Connection& conn, std::string_view code) {
    Statement st = conn.prepare("select UseName from SystemUser where UseCode = ?");
    st.bindAll({code});
    if (st.step()) {
        return valueText(st.column(0));
    }
    return std::nullopt;
}

std::optional<std::string> CheckLogin(Connection& conn, std::string_view code, std::string_view password) {
    const std::string c = Trim(code);
    const std::string p = Trim(password);
    Statement st = conn.prepare("select UseCode, Passwords from SystemUser where UseCode = ?");
    st.bindAll({c});
    // An unknown code and a wrong password both give nullopt; the code returned is the stored
    // spelling, which may differ in case from what was typed.
    if (st.step() && VerifyPassword(valueText(st.column(1)), p)) {
        return valueText(st.column(0));
    }
    return std::nullopt;
}

std::vector<std::pair<int, bool>> OperatorRights(Connection& conn, std::string_view code) {
    std::vector<std::pair<int, bool>> rights;
    Statement st =
        conn.prepare("select ModuleId, Ifcheck from UserModule where Usecode = ? order by ModuleId");
    st.bindAll({code});
    while (st.step()) {
        const int64_t id = valueInt(st.column(0));
        // Rows with a ModuleId outside 0..20 are dropped so RightsForBoxes can index with every
        // module returned; rows for modules 3 and 30 give only module 3.
        if (id >= 0 && id < ModuleCount) {
            rights.emplace_back(int(id), valueBool(st.column(1)));
        }
    }
    return rights;
}

Dataset OpenOperatorList(Connection& conn) {
    return conn.query("select UseCode, UseName, Duty from SystemUser order by UseCode");
}

std::optional<OperatorDetails> ReadOperator(Connection& conn, std::string_view code) {
    Statement st = conn.prepare("select UseCode, UseName, Duty, Passwords from SystemUser where UseCode = ?");
    st.bindAll({code});
    if (!st.step()) {
        return std::nullopt;
    }
    OperatorDetails d{valueText(st.column(0)), valueText(st.column(1)), valueText(st.column(2)),
                      !valueText(st.column(3)).empty(), false};
    // Set after construction because it needs both code and duty from the row; hasPassword only
    // tells whether the stored hash text is non-empty.
    d.isSuperUser = isSuperUser(d.code, d.duty);
    return d;
}

bool OperatorPasswordsAgree(Connection& conn, std::string_view storedCode, const OperatorInput& input) {
    if (input.passwordUntouched) {
        const auto stored = storedOperator(conn, storedCode);
        // With no such operator or no stored password any confirmation agrees; otherwise the
        // trimmed confirmation must verify against the hash. When the box was touched, the two
        // boxes are compared exactly, blanks included.
        return !stored || stored->password.empty() || VerifyPassword(stored->password, Trim(input.confirm));
    }
    return input.password == input.confirm;
}

Result<std::string> AddOperator(Connection& conn, const OperatorInput& input) {
    return InTransaction(conn, "存盘失败！", [&](Transaction&) {
        OperatorInput typed = input;
        typed.passwordUntouched = false; // a new operator has no stored password to stand in for
        // An empty storedCode means no stored password stands in and no taken code can be the
        // operator's own.
        const OperatorInput in = checkedInput(conn, {}, typed);
        conn.exec("insert into SystemUser (UseCode, UseName, Duty, Passwords) values (?, ?, ?, ?)",
                  {in.code, in.name, in.duty, HashPassword(Trim(in.password))});
        // Rows left behind under this code by an older operator must not grant him anything.
        insertRights(conn, in.code, ModuleRights{});
        return in.code;
    });
}

Result<std::string> ChangeOperator(Connection& conn, std::string_view storedCode,
                                   const OperatorInput& input) {
    return InTransaction(conn, "存盘失败！", [&](Transaction&) {
        const auto stored = storedOperator(conn, storedCode);
        if (!stored) {
            refuse("无此用户！");
        }
        // Gets the stored spelling of the code, so keeping the own code, even in other letter
        // case, passes the clash check.
        const OperatorInput in = checkedInput(conn, stored->code, input);
        // Compared exactly, not case-folded, so even a change of letter case in the super user's
        // code is refused.
        if (isSuperUser(stored->code, stored->duty) && (in.duty != stored->duty || in.code != stored->code)) {
            refuse("超级用户的编码和职务不能修改！");
        }
        // Password "  " with confirmation "" trims to empty on both sides and keeps the stored
        // hash; "abc" in both is hashed after trimming.
        const bool keepPassword =
            in.passwordUntouched || (Trim(in.password).empty() && Trim(in.confirm).empty());
        const std::string password = keepPassword ? stored->password : HashPassword(Trim(in.password));
        conn.exec("update SystemUser set UseCode = ?, UseName = ?, Duty = ?, Passwords = ? where UseCode = ?",
                  {in.code, in.name, in.duty, password, stored->code});
        // The rights belong to the operator, not to his old code: left behind they would grant
        // nothing to him (every item open) and everything to whoever took the old code.
        if (in.code != stored->code) {
            // Clears rows left under the new code by an earlier operator. When the new code
            // differs from the old only in letter case the table matches both to the same rows,
            // and the second condition keeps those rows from being deleted before they are moved.
            conn.exec("delete from UserModule where Usecode = ? and Usecode <> ?", {in.code, stored->code});
            conn.exec("update UserModule set Usecode = ? where Usecode = ?", {in.code, stored->code});
        }
        return in.code;
    });
}

Result<void> DeleteOperator(Connection& conn, std::string_view code) {
    return InTransaction(conn, "删除失败！", [&](Transaction&) {
        const auto stored = storedOperator(conn, code);
        if (!stored) {
            // Deleting a code that is not there is not an error; the body writes nothing.
            return;
        }
        if (isSuperUser(stored->code, stored->duty)) {
            refuse(SuperUserNotDeleted);
        }
        // Rights rows go first, then the operator; the check after both sees the table as it would
        // be left, so deleting the only operator able to open the rights is refused.
        conn.exec("delete from UserModule where Usecode = ?", {stored->code});
        conn.exec("delete from SystemUser where UseCode = ?", {stored->code});
        if (!SomeoneCanOpenOperatorRights(conn)) {
            refuse(LastRightHolderDelete);
        }
    });
}

ModuleRights RightsForBoxes(Connection& conn, std::string_view code, ModuleRights shown) {
    for (const auto& [module, granted] : OperatorRights(conn, code)) {
        // Only modules with a row are overwritten: with all boxes shown checked and one row (5,
        // false), the result is all true except box 5.
        shown[size_t(module)] = granted;
    }
    return shown;
}

Result<void> GrantRights(Connection& conn, std::string_view code, const ModuleRights& rights) {
    return InTransaction(conn, "授权失败！", [&](Transaction&) {
        const auto stored = storedOperator(conn, code);
        if (!stored) {
            refuse("无此用户！");
        }
        insertRights(conn, stored->code, rights);
        // Checked after the new rows are written, so taking module 16 away from the last operator
        // who could open it is refused.
        if (!SomeoneCanOpenOperatorRights(conn)) {
            refuse(LastRightHolderGrant);
        }
    });
}

bool SomeoneCanOpenOperatorRights(Connection& conn) {
    // An operator counts unless one of his rows denies module 16; with no row for it, or no rows
    // at all, he counts as able. limit 1 stops at the first found.
    return !valueIsNull(conn.scalar("select 1 from SystemUser u where not exists (select 1 from UserModule m"
                                    " where m.Usecode = u.UseCode and m.ModuleId = ? and m.Ifcheck = 0)"
                                    " limit 1",
                                    {OperatorRightModule}));
}

Result<void> ChangeOwnPassword(Connection& conn, std::string_view code, std::string_view oldPassword,
                               std::string_view newPassword, std::string_view confirm) {
    return InTransaction(conn, "存盘失败！", [&](Transaction&) {
        // Compared before any trimming, so "abc" and "abc " are refused here although the hash is
        // made of the trimmed text.
        if (newPassword != confirm) {
            refuse(NewPasswordsDiffer);
        }
        const auto stored = storedOperator(conn, code);
        // An unknown code and a wrong old password give the same refusal.
        if (!stored || !VerifyPassword(stored->password, Trim(oldPassword))) {
            refuse(OldPasswordWrong);
        }
        conn.exec("update SystemUser set Passwords = ? where UseCode = ?",
                  {HashPassword(Trim(newPassword)), stored->code});
    });
}

bool LoadShopSettings(Connection& conn, Session& s) {
    // Only the row with the lowest Id is read.
    Dataset ds = conn.query("select * from AcctInfo order by Id limit 1");
    if (ds.isEmpty()) {
        // The row carries the same defaults the session takes now, so the next start reads what
        // this one used (rent 1.00, three blank lines after a receipt).
        conn.exec("insert into AcctInfo (CorpName, IfFine, IfExcced, Ifrepeat, PerFine, RentType, TianRent, "
                  "PianRent,"
                  " Ifcheck, RowQty, LspcQty) values (?, ?, ?, ?, 0, 0, ?, ?, ?, 3, 0)",
                  {DefaultCorpName, false, true, true, Money::fromYuan(1), Money::fromYuan(1), false});
        // The session is filled by hand with the values just inserted, so the row need not be read
        // back.
        s.SysCorpName = DefaultCorpName;
        s.SysTel.clear();
        s.SysRentType = 0;
        s.SysTianRent = Money::fromYuan(1);
        s.SysPianRent = Money::fromYuan(1);
        s.SysIfExcced = true;
        s.SysIfcheck = false;
        s.SysRowQty = 3;
        s.SysLspcQty = 0;
        return true;
    }
    // Fax, Addr and Remarks are not taken into the session; ReadShopParameters reads them for the
    // settings dialog.
    s.SysCorpName = ds.field("CorpName").asText();
    s.SysTel = ds.field("Tel").asText();
    s.SysRentType = int(ds.field("RentType").asInt());
    s.SysTianRent = ds.field("TianRent").asMoney();
    s.SysPianRent = ds.field("PianRent").asMoney();
    s.SysIfExcced = ds.field("IfExcced").asBool();
    s.SysIfcheck = ds.field("Ifcheck").asBool();
    s.SysRowQty = int(ds.field("RowQty").asInt());
    s.SysLspcQty = int(ds.field("LspcQty").asInt());
    // false tells the caller the settings came from an existing row.
    return false;
}

} // namespace shop
