#include "billing/template_files.h"

namespace hw {

std::vector<std::pair<std::string, std::string>> default_template_files() {
  // The built-in designs arrive with the invoice templates.
  return {};
}

}  // namespace hw
