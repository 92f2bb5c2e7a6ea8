#pragma once

#include "data/Session.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shop {

class Connection;

// Number of modules an operator can be granted (0..20).
inline constexpr int ModuleCount = 21;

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

// Reads the shop settings of the first AcctInfo row into the session. With no row, inserts the
// default one and sets the defaults; returns true then.
bool LoadShopSettings(Connection& conn, Session& session);

inline constexpr const char* DefaultCorpName = "Veldra光碟租借销管理 2006 Pro";

} // namespace shop
