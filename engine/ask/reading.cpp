#include "engine/ask/reading.hpp"

namespace ov::ask {

Reading read_procedure_question(const core::Engine&, const SearchIndex&, const core::Procedure& procedure,
                                const Tokens&) {
  Reading reading;
  reading.key = procedure.key;
  return reading;
}

}  // namespace ov::ask
