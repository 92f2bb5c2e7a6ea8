#include "Operators.h"

#include "Passwords.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/Text.h"

namespace shop {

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
        if (id >= 0 && id < ModuleCount) {
            rights.emplace_back(int(id), valueBool(st.column(1)));
        }
    }
    return rights;
}

bool LoadShopSettings(Connection& conn, Session& s) {
    Dataset ds = conn.query("select * from AcctInfo order by Id limit 1");
    if (ds.isEmpty()) {
        // The row carries the same defaults the session takes now, so the next start reads what
        // this one used (rent 1.00, three blank lines after a receipt).
        conn.exec("insert into AcctInfo (CorpName, IfFine, IfExcced, Ifrepeat, PerFine, RentType, TianRent, "
                  "PianRent,"
                  " Ifcheck, RowQty, LspcQty) values (?, ?, ?, ?, 0, 0, ?, ?, ?, 3, 0)",
                  {DefaultCorpName, false, true, true, Money::fromYuan(1), Money::fromYuan(1), false});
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
    s.SysCorpName = ds.field("CorpName").asText();
    s.SysTel = ds.field("Tel").asText();
    s.SysRentType = int(ds.field("RentType").asInt());
    s.SysTianRent = ds.field("TianRent").asMoney();
    s.SysPianRent = ds.field("PianRent").asMoney();
    s.SysIfExcced = ds.field("IfExcced").asBool();
    s.SysIfcheck = ds.field("Ifcheck").asBool();
    s.SysRowQty = int(ds.field("RowQty").asInt());
    s.SysLspcQty = int(ds.field("LspcQty").asInt());
    return false;
}

} // namespace shop
