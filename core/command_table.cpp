#include <stdexcept>
#include <unordered_map>

#include "core/command.h"

namespace hw {

Answer not_implemented_answer(const CommandContext& ctx) {
  return Answer::error("Command " + std::string(ctx.name) + " is not implemented yet");
}

const std::vector<const Command*>& command_table() {
  static const std::vector<const Command*> table = [] {
    std::vector<const Command*> all;
    for (const auto* part : {&core_commands(), &clients_commands(), &tracking_commands(), &billing_commands(),
                             &capture_commands(), &reports_commands(), &exchange_commands()}) {
      for (const Command& command : *part) all.push_back(&command);
    }
    return all;
  }();
  return table;
}

const Command* find_command(std::string_view name) {
  static const std::unordered_map<std::string_view, const Command*> by_name = [] {
    std::unordered_map<std::string_view, const Command*> map;
    for (const Command* command : command_table()) {
      if (!map.emplace(command->name, command).second) {
        throw std::logic_error("command listed twice: " + std::string(command->name));
      }
    }
    return map;
  }();
  auto it = by_name.find(name);
  return it == by_name.end() ? nullptr : it->second;
}

}  // namespace hw
