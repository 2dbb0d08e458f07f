// Relations: equations stored as data and solved for whichever symbol is
// unknown. The solver evaluates the target's ready-solved forms with error
// bounds, polishes each real candidate on the relation's residual and keeps
// the admissible ones; the relation path of solve ties a request to the
// relation's symbols and turns the solver's result into an Answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/answer.hpp"
#include "engine/core/knowledge_base.hpp"
#include "engine/core/request.hpp"

namespace ov::core {

// Why solve_for_target gives no value.
struct RelationFailure {
  struct InputViolatesSign {
    std::string name;
    double value;
  };
  struct OnlyInadmissible {
    std::string target;
    std::vector<double> values;
  };
  struct NoRealValue {
    std::string target;
  };
  struct SeveralValues {
    std::string target;
    std::vector<double> values;
  };
  struct OutOfRange {
    std::string target;
    double exponent;
  };
  struct Unreliable {
    std::string target;
  };
  struct ImpossibleSign {
    std::string target;
    double sign;
    double exponent;
  };
  // Values that left the range of doubles: a known value below the normal
  // doubles, or a value that is not finite from finite known values, of an
  // order of magnitude the tree does not tell.
  struct RangeLeft {
    std::string target;
  };

  std::variant<InputViolatesSign, OnlyInadmissible, NoRealValue, SeveralValues, OutOfRange, Unreliable,
               ImpossibleSign, RangeLeft>
      failure;
};

// A computed target with its absolute error bound (possibly +inf or NaN).
struct RelationRoot {
  double value = 0.0;
  double error = 0.0;
};

// The target's value from the known values, or why there is none.
std::variant<RelationRoot, RelationFailure> solve_for_target(const Relation& relation, const std::string& target,
                                                             const Bindings& values);

// The relative residual of the relation at these values and its relative
// rounding bound; nothing when a term cannot be evaluated.
std::optional<std::pair<double, double>> relation_residual(const Relation& relation, const Bindings& values);

// Whether a residual from relation_residual means the relation holds.
bool relation_holds(std::pair<double, double> residual);

// The symbol of the relation a request name or target text stands for.
std::optional<std::string> resolve_quantity_name(const std::vector<RelationSymbol>& symbols, const Engine& engine,
                                                 std::string_view text);

using NoteMap = std::unordered_map<std::string, std::string>;

// The sentence that explains a failure to the user.
std::string relation_failure_message(const std::vector<RelationSymbol>& symbols, const Engine& engine,
                                     const RelationFailure& failure, const NoteMap& notes);

// The known values as used, in the order they became known.
std::vector<GivenInput> given_inputs(const std::vector<std::string>& known, const Relation& relation,
                                     const Engine& engine, const Bindings& values, const NoteMap& notes);

// The relation path of solve.
Answer solve_relation(const Engine& engine, std::string_view key, const Relation& relation,
                      const std::vector<std::pair<std::string, InputValue>>& inputs,
                      const std::optional<std::string>& target);

}  // namespace ov::core
