#pragma once

// The lists the pick-from-a-list dialogs show. Each returns a fresh cursor over all rows; the
// dialogs filter and sort it in memory, so typing in a search box costs no query.

#include <string_view>

namespace shop {

class Connection;
class Dataset;

// Suppliers, by code.
Dataset OpenSupplierLookup(Connection& conn);
// Member levels, by rental threshold (CeQty) ascending.
Dataset OpenReaderTypeLookup(Connection& conn);
// Main disc categories (table Type), by code.
Dataset OpenBookSortLookup(Connection& conn);
// Disc sub-categories (table Types), by code.
Dataset OpenBookSortsLookup(Connection& conn);
// Publishers, by code.
Dataset OpenPublisherLookup(Connection& conn);
// Every disc, by code: the disc picker's columns.
Dataset OpenBookLookup(Connection& conn);
// Every member, by code: the member picker's columns.
Dataset OpenReaderLookup(Connection& conn);
// One member (no row when the code is unknown), for the contact dialog.
Dataset OpenReaderContact(Connection& conn, std::string_view code);

} // namespace shop
