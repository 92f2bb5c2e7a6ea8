#pragma once

#include "data/Error.h"
#include "data/Session.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shop {

class Connection;
class Dataset;

// Number of modules an operator can be granted (0..20).
inline constexpr int ModuleCount = 21;
// The module that opens the operators and their rights.
inline constexpr int OperatorRightModule = 16;
using ModuleRights = std::array<bool, ModuleCount>;

// The delivered operator who can never be deleted while he has this duty.
inline constexpr std::string_view SuperUserCode = "Admin";
inline constexpr std::string_view SuperUserDuty = "超级用户";

// Operator codes in the order the table returns them (the login list).
std::vector<std::string> OperatorCodes(Connection& conn);
// The operator's name; nothing when there is no such operator.
std::optional<std::string> OperatorName(Connection& conn, std::string_view code);
// Checks a login. Code and password are taken without leading and trailing blanks. Returns the
// operator's code as stored when the password opens the account.
std::optional<std::string> CheckLogin(Connection& conn, std::string_view code, std::string_view password);

// The operator's rights rows in module order: (module, granted). Modules outside 0..20 are left
// out; an operator without rows gives an empty list (the caller then changes nothing).
std::vector<std::pair<int, bool>> OperatorRights(Connection& conn, std::string_view code);

// The operators by code with their names and duties (the rights window's list). Passwords are
// not read.
Dataset OpenOperatorList(Connection& conn);

// One operator as the change dialog shows him: whether he has a password, never the password.
struct OperatorDetails {
    std::string code;
    std::string name;
    std::string duty;
    bool hasPassword = false;
    bool isSuperUser = false; // the delivered Admin with the duty 超级用户
};
std::optional<OperatorDetails> ReadOperator(Connection& conn, std::string_view code);

// What the operator dialog's boxes hold. In a change the password box starts with a stand-in for
// the stored password (never the password itself) when there is one; `passwordUntouched` says it
// still holds it, and the confirmation box must then hold the stored password.
struct OperatorInput {
    std::string code;
    std::string name;
    std::string duty;
    std::string password;
    std::string confirm;
    bool passwordUntouched = false;
};

// The refusals of the operator dialog; it puts the focus on the box each one names.
inline constexpr std::string_view OperatorIncomplete = "用户数据不完整，请重新输入";
inline constexpr std::string_view OperatorPasswordsDiffer = "密码不一致，请重新输入";
inline constexpr std::string_view OperatorCodeTaken = "用户编码重复，请重新输入";

// Whether the two password boxes agree: both the same text, or (password untouched) the
// confirmation opens the stored password of `storedCode` (any confirmation does when there is
// none). Both boxes empty in a change keep the stored password and agree.
bool OperatorPasswordsAgree(Connection& conn, std::string_view storedCode, const OperatorInput& input);
// Adds an operator with all 21 rights off, in one transaction; returns his code as stored. Code,
// name and duty are taken without blanks around, the password without blanks around (as the login
// takes it) and kept as a hash.
Result<std::string> AddOperator(Connection& conn, const OperatorInput& input);
// Changes the operator stored as `storedCode`; a new code takes his rights rows along. Both
// password boxes empty, or the stand-in confirmed, keep the stored password. The delivered
// super user keeps his code and duty.
Result<std::string> ChangeOperator(Connection& conn, std::string_view storedCode, const OperatorInput& input);
// Deletes an operator and his rights rows in one transaction. Refused for the delivered super user
// and for the last operator who can open the operators and their rights.
Result<void> DeleteOperator(Connection& conn, std::string_view code);

// The boxes of the rights window for an operator, starting from `shown` (what the boxes showed
// before): each row read sets its module, a module without a row keeps its state.
ModuleRights RightsForBoxes(Connection& conn, std::string_view code, ModuleRights shown);
// Writes the operator's 21 rights rows in one transaction, replacing his rows. Refused when it
// would leave nobody who can open the operators and their rights.
Result<void> GrantRights(Connection& conn, std::string_view code, const ModuleRights& rights);
// Whether some operator can still open the operators and their rights after login: a row granting
// it, or no row denying it (without a row the main window leaves the item as it is, enabled at
// start).
bool SomeoneCanOpenOperatorRights(Connection& conn);

inline constexpr std::string_view SuperUserNotDeleted = "此用户不能删除！";
inline constexpr std::string_view LastRightHolderGrant = "至少要保留一个用户拥有“操作员权限”，不能取消！";
inline constexpr std::string_view LastRightHolderDelete =
    "该用户是最后一个拥有“操作员权限”的用户，不能删除！";

// Changes the logged-in operator's own password: the new text twice (compared exactly), the old
// one checked against the stored hash (both without blanks around; an empty old box opens an
// account without password). The new password is stored without blanks around; empty means none.
Result<void> ChangeOwnPassword(Connection& conn, std::string_view code, std::string_view oldPassword,
                               std::string_view newPassword, std::string_view confirm);
inline constexpr std::string_view NewPasswordsDiffer = "两次输入密码不一致，请重新输入!";
inline constexpr std::string_view OldPasswordWrong = "旧密码输入错误，请重新输入!";

// Reads the shop settings of the first AcctInfo row into the session. With no row, inserts the
// default one and sets the defaults; returns true then.
bool LoadShopSettings(Connection& conn, Session& session);

inline constexpr const char* DefaultCorpName = "Veldra光碟租借销管理 2006 Pro";

} // namespace shop
