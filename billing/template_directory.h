// The invoice designs that the template directory holds, as the page lists them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "core/command.h"
#include "model/records.h"

namespace hw {

// Template files are small (about 700 bytes); one larger than 4 MiB is not read.
inline constexpr size_t kMaxTemplateFileBytes = 4 << 20;

// Every template file of `dir` that reads as a template, in display order:
// category rank ("essential", "creative", "warm", "premium", then any other),
// then name byte by byte. Entries that are not files named *.json, cannot be
// read, are larger than kMaxTemplateFileBytes or are not UTF-8 are passed over
// silently; a file that does not read as a template is named on standard error
// ("Failed to parse template {path}: {text}") and passed over. A directory that
// cannot be listed gives none.
std::vector<InvoiceTemplate> read_template_directory(const std::filesystem::path& dir);

namespace billing {

// The command: the designs of data_dir/templates; never an error, takes no lock.
Answer get_invoice_templates(CommandContext& ctx);

}  // namespace billing

}  // namespace hw
