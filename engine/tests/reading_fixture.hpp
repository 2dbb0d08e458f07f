// A small engine for the reader's tests: a few capabilities written in code,
// each showing one way a question's words and values meet its inputs and
// outputs.
#pragma once

#include <string>
#include <vector>

#include "engine/ask/search_index.hpp"
#include "engine/core/knowledge_base.hpp"
#include "engine/core/units.hpp"

namespace ov::ask::test_reading {

// Builds an InputSpec whose type defaults to "number" and required to true, so a required numeric
// input needs only its symbol, kind and meaning. Choices are passed below only for the input whose
// type is "choice", the keyway model.
inline core::InputSpec input(std::string symbol, std::string kind, std::string meaning, std::string type = "number",
                             bool required = true, std::vector<std::string> choices = {}) {
  core::InputSpec spec;
  spec.symbol = std::move(symbol);
  spec.kind = std::move(kind);
  spec.meaning = std::move(meaning);
  spec.type = std::move(type);
  spec.required = required;
  spec.choices = std::move(choices);
  return spec;
}

// The input marked as a fraction of one, the only kind of input that takes
// a percentage.
inline core::InputSpec fraction_of_one(core::InputSpec spec) {
  // Sets only the percent flag and keeps every other field. The spec is taken by value so a call
  // can wrap input(...) directly, as the efficiency input of shaft_torsion does.
  spec.percent = true;
  return spec;
}

// Sets only the symbol and the meaning; every other OutputSpec field keeps its default.
inline core::OutputSpec output(std::string symbol, std::string meaning) {
  core::OutputSpec spec;
  spec.symbol = std::move(symbol);
  spec.meaning = std::move(meaning);
  return spec;
}

// Takes every argument by value and moves it into place. In each procedure below, primary is the
// symbol of one of its own outputs. No procedure here passes keywords, so they stay empty.
inline core::Procedure procedure(std::string key, std::string name, std::string primary,
                                 std::vector<core::InputSpec> inputs, std::vector<core::OutputSpec> outputs,
                                 std::vector<std::string> keywords = {}) {
  core::Procedure p;
  p.key = std::move(key);
  p.name = std::move(name);
  p.primary = std::move(primary);
  p.inputs = std::move(inputs);
  p.outputs = std::move(outputs);
  p.keywords = std::move(keywords);
  return p;
}

// The dimensions come from parsing the unit text, and the parse result is dereferenced without a
// check, so the unit must be one the parser reads. Every kind built here has false as its fourth
// field.
inline core::Kind kind(std::string name, std::string unit) { return {name, unit, core::parse_unit(unit)->dims, false}; }

// The engine is built once, by the lambda, on the first call, and lives until the program ends.
// References returned by capability() therefore stay valid for the whole test run.
inline const core::Engine& engine() {
  static const core::Engine e = [] {
    core::Engine engine;
    engine.model = "reader test";
    // Registers seven kinds by name, each with its SI unit text passed through kind(); emplace
    // leaves an existing entry in place if a name repeats.
    for (auto [name, unit] : {std::pair{"length", "m"},
                              {"force", "N"},
                              {"torque", "N*m"},
                              {"stress", "Pa"},
                              {"area", "m^2"},
                              {"second_moment", "m^4"},
                              {"elastic_modulus", "Pa"}})
      engine.kinds.emplace(name, kind(name, unit));
    // The procedures differ in one feature each. Some have optional inputs, a percentage input, an
    // integer input or a choice input. Others take vector and matrix inputs, have no inputs at all
    // (constant), or have two inputs of the same kind (gap_sizes). hollow_section has Sy and sy,
    // two symbols that differ only in case. bolt_preload_torque has F both as an input and as an
    // output.
    engine.procedures = {
        procedure(
            "shaft_torsion", "Solid shaft torsion", "tau",
            {input("T", "torque", "applied torque"), input("d", "length", "shaft diameter"),
             input("L", "length", "span between bearings", "number", false),
             fraction_of_one(input("eta", "number", "efficiency", "number", false)),
             input("n", "number", "number of keys", "integer", false),
             input("method", "number", "keyway model", "choice", false, {"rectangular", "delta", "uniform wear"})},
            {output("tau", "maximum shear stress"), output("theta", "angle of twist")}),
        procedure("hollow_section", "Hollow circular section", "A",
                  {input("D", "length", "outer diameter"), input("d", "length", "inner diameter"),
                   input("Sy", "stress", "yield strength", "number", false),
                   input("sy", "stress", "normal stress along y", "number", false)},
                  {output("A", "cross-sectional area"), output("J", "polar moment of area")}),
        procedure("stepped_bar", "Stepped bar", "delta",
                  {input("areas", "number", "segment areas", "vector"),
                   input("lengths", "number", "segment lengths", "vector"),
                   input("grid", "number", "node grid", "matrix", false),
                   input("E", "elastic_modulus", "Young's modulus", "number", false)},
                  {output("delta", "total elongation")}),
        procedure("strain_gauge", "Strain gauge reading", "sigma",
                  {input("eps", "number", "measured strain"), input("E", "elastic_modulus", "Young's modulus")},
                  {output("sigma", "stress from the strain")}),
        procedure("square_root", "Square root", "r", {input("x", "number", "value")}, {output("r", "square root")}),
        procedure("constant", "Constant", "c", {}, {output("c", "constant")}),
        procedure("gap_sizes", "Gap between sizes", "g",
                  {input("a", "length", "outer size"), input("b", "length", "inner size")}, {output("g", "gap")}),
        procedure("bolt_preload_torque", "Bolt tightening torque", "T",
                  {input("K", "number", "torque coefficient"), input("db", "length", "bolt diameter"),
                   input("F", "force", "bolt preload", "number", false)},
                  {output("T", "tightening torque"), output("F", "bolt preload"), output("F_kN", "bolt preload, kN")}),
    };
    return engine;
  }();
  return e;
}

// The lookup result is dereferenced without a check, so key must be one of the eight procedure
// keys above. The reference points into the static engine.
inline const core::Procedure& capability(std::string_view key) { return *engine().find_procedure_by_key(key); }

}  // namespace ov::ask::test_reading
