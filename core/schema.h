// The database's tables, the columns added after their first release, and the
// seeded settings. Run at every start; every statement is idempotent.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace hw {

class Database;

// Each statement in the order it runs: the CREATE of a table, then its ADD COLUMNs.
struct SchemaStatement {
  std::string_view sql;
  bool add_column;  // a failure containing "duplicate column" is ignored
};

const std::vector<SchemaStatement>& schema_statements();
const std::vector<std::pair<std::string_view, std::string_view>>& default_settings();

// Creates or migrates the schema and inserts the default settings. Throws DbError
// with the first failure that is not tolerated; what ran before it stays.
void init_database(Database& db);

}  // namespace hw
