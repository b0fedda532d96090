// Invoice designs as files: the built-in designs, the form in which they are
// written into the template directory, and the reader of a template file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/record.h"
#include "model/records.h"

namespace hw {

// The 15 built-in designs, in the order in which they are written.
const std::vector<InvoiceTemplate>& default_invoice_templates();

// The built-in designs as the files start-up writes into a template directory
// that holds none: (template id, JSON text indented by two spaces, keys in
// declaration order, no newline after the closing brace).
std::vector<std::pair<std::string, std::string>> default_template_files();

// Creates `templates_dir` and, when it holds no template file, writes each
// (file stem, text) pair as "<stem>.json". Failures are ignored.
void seed_invoice_templates(const std::filesystem::path& templates_dir,
                            const std::vector<std::pair<std::string, std::string>>& files);

// Writes the built-in designs into `templates_dir` as seed_invoice_templates
// does: the seeder the entry points hand start-up.
void seed_default_templates(const std::filesystem::path& templates_dir);

// Whether a directory entry's name counts as a template file: the text after the
// last dot is exactly "json" (a dot that begins the name does not count).
bool is_template_file_name(std::string_view name);

// Reads one template file's text: the template, or the reader's failure text
// ending with " at line {} column {}".
Decoded<InvoiceTemplate> parse_invoice_template(std::string_view text);

}  // namespace hw
