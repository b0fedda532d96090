// The built-in invoice designs as the files start-up writes into an empty
// template directory: (template id, JSON text indented by two spaces).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace hw {

std::vector<std::pair<std::string, std::string>> default_template_files();

}  // namespace hw
