#include "billing/template_files.h"


#include "core/whole_file.h"
#include "model/record_text.h"

namespace hw {
namespace {

InvoiceTemplate design(const char* id, const char* name, const char* category, const char* description,
                       InvoiceTemplateColors colors) {
  return {id, name, id, category, description, std::move(colors)};
}

// A record of texts and records, indented by two spaces per level, ": " between
// key and value, one key per line.
template <typename R>
void append_indented(std::string& out, const R& record, const std::string& indent) {
  const std::string inner = indent + "  ";
  out += "{\n";
  bool first = true;
  std::apply(
      [&](const auto&... field) {
        auto member = [&](std::string_view key, const auto& value) {
          if (!first) out += ",\n";
          first = false;
          out += inner;
          append_json_string(out, key);
          out += ": ";
          if constexpr (IsRecord<std::remove_cvref_t<decltype(value)>>::value) {
            append_indented(out, value, inner);
          } else {
            append_json_string(out, value);
          }
        };
        (member(field.key, record.*(field.member)), ...);
      },
      RecordInfo<R>::fields);
  out += "\n" + indent + "}";
}

}  // namespace

const std::vector<InvoiceTemplate>& default_invoice_templates() {
  // Colours in the order primary, secondary, background, headerBg, headerText,
  // bodyText, tableHeaderBg, tableHeaderText, tableRowAlt, tableBorder, totalHighlight.
  static const std::vector<InvoiceTemplate> designs = {
      design("clean", "Clean", "essential", "Swiss minimalism with a single blue accent",
             {"#1e293b", "#3b82f6", "#ffffff", "#ffffff", "#1e293b", "#374151", "#f8fafc", "#374151", "#f8fafc",
              "#e5e7eb", "#3b82f6"}),
      design("professional", "Professional", "essential", "Navy header band with corporate polish",
             {"#1e3a5f", "#2563eb", "#ffffff", "#1e3a5f", "#ffffff", "#374151", "#1e3a5f", "#ffffff", "#f3f4f6",
              "#d1d5db", "#1e3a5f"}),
      design("bold", "Bold", "essential", "Large indigo block with oversized typography",
             {"#4f46e5", "#a5b4fc", "#ffffff", "#4f46e5", "#ffffff", "#1f2937", "#4f46e5", "#ffffff", "#f5f3ff",
              "#e0e7ff", "#4f46e5"}),
      design("minimal", "Minimal", "essential", "Pure monochrome centered layout",
             {"#18181b", "#18181b", "#ffffff", "#ffffff", "#18181b", "#3f3f46", "#ffffff", "#18181b", "#ffffff",
              "#e4e4e7", "#18181b"}),
      design("classic", "Classic", "essential", "Traditional layout with burgundy accents",
             {"#7f1d1d", "#991b1b", "#ffffff", "#7f1d1d", "#ffffff", "#374151", "#7f1d1d", "#ffffff", "#f5f5f4",
              "#d6d3d1", "#7f1d1d"}),
      design("modern", "Modern", "creative", "Asymmetric header with teal accents",
             {"#0d9488", "#14b8a6", "#ffffff", "#ffffff", "#0f172a", "#334155", "#ffffff", "#0d9488", "#f0fdfa",
              "#99f6e4", "#0d9488"}),
      design("elegant", "Elegant", "creative", "Gold double-rule accents on centered layout",
             {"#a16207", "#ca8a04", "#ffffff", "#ffffff", "#422006", "#57534e", "#ffffff", "#422006", "#fefce8",
              "#a16207", "#a16207"}),
      design("creative", "Creative", "creative", "Purple sidebar with card-style rows",
             {"#7c3aed", "#a78bfa", "#ffffff", "#ffffff", "#1f2937", "#374151", "#faf5ff", "#7c3aed", "#faf5ff",
              "#e9d5ff", "#7c3aed"}),
      design("compact", "Compact", "creative", "Data-dense layout with tight spacing",
             {"#475569", "#64748b", "#ffffff", "#ffffff", "#0f172a", "#334155", "#f1f5f9", "#334155", "#f8fafc",
              "#e2e8f0", "#475569"}),
      design("dark", "Dark", "warm", "Near-black background with cyan highlights",
             {"#06b6d4", "#22d3ee", "#0f172a", "#020617", "#e2e8f0", "#cbd5e1", "#020617", "#06b6d4", "#1e293b",
              "#334155", "#06b6d4"}),
      design("vibrant", "Vibrant", "warm", "Coral-to-orange gradient header band",
             {"#ea580c", "#f97316", "#ffffff", "#ea580c", "#ffffff", "#1f2937", "#fff7ed", "#9a3412", "#fff7ed",
              "#fed7aa", "#ea580c"}),
      design("corporate", "Corporate", "warm", "Deep blue header with info bar below",
             {"#1e40af", "#3b82f6", "#ffffff", "#1e40af", "#ffffff", "#1f2937", "#1e40af", "#ffffff", "#eff6ff",
              "#bfdbfe", "#1e40af"}),
      design("fresh", "Fresh", "premium", "Oversized watermark invoice number",
             {"#0284c7", "#38bdf8", "#ffffff", "#ffffff", "#0c4a6e", "#334155", "#0284c7", "#ffffff", "#f0f9ff",
              "#bae6fd", "#0284c7"}),
      design("natural", "Natural", "premium", "Warm beige background with terracotta accents",
             {"#c2703e", "#d97706", "#fdf6ec", "#fdf6ec", "#78350f", "#57534e", "#c2703e", "#ffffff", "#fef3c7",
              "#d6d3d1", "#c2703e"}),
      design("statement", "Statement", "premium", "Total-forward design with hero amount",
             {"#18181b", "#be123c", "#ffffff", "#ffffff", "#18181b", "#3f3f46", "#ffffff", "#18181b", "#ffffff",
              "#e4e4e7", "#be123c"}),
  };
  return designs;
}

std::vector<std::pair<std::string, std::string>> default_template_files() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const InvoiceTemplate& t : default_invoice_templates()) {
    std::string text;
    append_indented(text, t, "");
    files.emplace_back(t.id, std::move(text));
  }
  return files;
}

bool is_template_file_name(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "json";
}

namespace {

bool directory_has_template_file(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::directory_iterator it(dir, error);
  if (error) return false;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) return false;
    if (is_template_file_name(it->path().filename().string())) return true;
  }
  return false;
}

}  // namespace

void seed_invoice_templates(const std::filesystem::path& templates_dir,
                            const std::vector<std::pair<std::string, std::string>>& files) {
  std::error_code ignored;
  std::filesystem::create_directories(templates_dir, ignored);
  if (directory_has_template_file(templates_dir)) return;
  for (const auto& [stem, text] : files) {
    write_whole_file((templates_dir / (stem + ".json")).string(), text);
  }
}

void seed_default_templates(const std::filesystem::path& templates_dir) {
  seed_invoice_templates(templates_dir, default_template_files());
}

Decoded<InvoiceTemplate> parse_invoice_template(std::string_view text) {
  return decode_record_text<InvoiceTemplate>(text);
}

}  // namespace hw
