// A command row made from a function the table cannot call. Built by CTest with
// ROW set to one case; each case but `well_typed` must fail to compile with the
// message its test expects.
#include "core/command.h"
#include "model/records.h"

namespace hw {

Answer by_id(CommandContext&, int64_t) { return Answer::null(); }
Answer by_float(CommandContext&, float) { return Answer::null(); }
Answer by_mutable_text(CommandContext&, std::string&) { return Answer::null(); }
Answer without_context(int64_t) { return Answer::null(); }
Answer by_tags(CommandContext&, const std::vector<Tag>&, std::optional<std::string>) { return Answer::null(); }

#define well_typed 1
#define argument_type 2
#define key_count 3
#define argument_passing 4
#define function_shape 5

const Command row =
#if ROW == well_typed
    command<by_tags>("by_tags", ResultKind::Null, Runs::Locked, "tags", "text");
#elif ROW == argument_type
    command<by_float>("by_float", ResultKind::Null, Runs::Locked, "value");
#elif ROW == key_count
    command<by_id>("by_id", ResultKind::Null, Runs::Locked, "id", "extra");
#elif ROW == argument_passing
    command<by_mutable_text>("by_mutable_text", ResultKind::Null, Runs::Locked, "text");
#elif ROW == function_shape
    command<without_context>("without_context", ResultKind::Null, Runs::Locked, "id");
#endif

}  // namespace hw
