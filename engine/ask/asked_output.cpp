#include "engine/ask/asked_output.hpp"

namespace ov::ask {

std::optional<std::string> find_asked_output(const core::Procedure&, const Tokens&) { return std::nullopt; }

}  // namespace ov::ask
