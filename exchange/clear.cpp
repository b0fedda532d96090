// Clearing every table but the settings.
#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/restore.h"
#include "model/records.h"
#include "model/stored_table.h"
#include "sqlite/database.h"

namespace hw::exchange {
namespace {

// Every stored table but the settings, each after every table whose columns
// name its rows (the last of the schema's order that nothing left names goes
// next), so the foreign keys never refuse a step.
std::vector<std::string_view> tables_to_clear(const std::vector<TableInfo>& stored) {
  std::vector<const TableInfo*> left;
  for (const TableInfo& table : stored) {
    if (table.name != RecordInfo<Setting>::table) left.push_back(&table);
  }
  const auto named = [&](std::string_view name) {
    return std::any_of(left.begin(), left.end(), [&](const TableInfo* table) {
      return std::any_of(table->columns.begin(), table->columns.end(),
                         [&](const ColumnInfo& column) { return column.references == name; });
    });
  };
  std::vector<std::string_view> order;
  while (!left.empty()) {
    auto next = std::find_if(left.rbegin(), left.rend(), [&](const TableInfo* table) { return !named(table->name); });
    if (next == left.rend()) throw std::logic_error("the stored tables name each other in a circle");
    order.push_back((*next)->name);
    left.erase(std::next(next).base());
  }
  return order;
}

}  // namespace

// All in one transaction: killed or failing part-way (a full disk), the clear
// leaves every table as it was.
Answer clear_all_data(CommandContext& ctx) {
  static const std::vector<std::string_view> tables = tables_to_clear(stored_tables());
  Database& db = ctx.db();
  Transaction tx(db);
  for (std::string_view table : tables) db.exec("DELETE FROM " + std::string(table));
  tx.commit();
  return Answer::null();
}

}  // namespace hw::exchange
