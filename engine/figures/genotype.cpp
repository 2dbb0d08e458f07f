// The genotype figure: for text inputs written as one pair of letters per
// gene (AaBb), the focus value for each genotype of each gene of one input,
// and a grid over the first genes of two inputs.
#include <algorithm>
#include <cmath>

#include "engine/base/chars.hpp"
#include "engine/base/number_text.hpp"
#include "engine/figures/entry.hpp"
#include "engine/figures/plot.hpp"
#include "engine/figures/resolved.hpp"

namespace ov::fig {

namespace {

// One genotype input as read from the request; with_gene returns a copy of the text with the pair
// of gene i replaced by g, which must be two letters so the pairs stay aligned.
struct GenotypeInput {
  std::string name;
  std::string text;  // trimmed; ASCII letters, two per gene
  std::size_t genes() const { return text.size() / 2; }
  std::string pair(std::size_t i) const { return text.substr(2 * i, 2); }
  std::string with_gene(std::size_t i, std::string_view g) const {
    std::string out = text;
    out.replace(2 * i, 2, g);
    return out;
  }
};

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Accepts 1 to 8 genes, each a pair of one letter in either case: "AaBb" passes, "AB" fails
// because 'a' differs from 'b', and "Aab" fails on odd length.
bool is_genotype(std::string_view text) {
  if (text.size() % 2 != 0 || text.size() < 2 || text.size() > 16) return false;
  for (std::size_t i = 0; i < text.size(); i += 2)
    if (!ascii_letter(text[i]) || !ascii_letter(text[i + 1]) || ascii_lower(text[i]) != ascii_lower(text[i + 1]))
      return false;
  return true;
}

// The lowercased first letter of each pair, "AaBb" giving "ab"; comparing these makes sure every
// genotype input names the same genes in the same order.
std::string gene_letters(const GenotypeInput& g) {
  std::string out;
  for (std::size_t i = 0; i < g.text.size(); i += 2) out += ascii_lower(g.text[i]);
  return out;
}

// The three genotypes of a gene written as the pair (a, b).
std::vector<std::string> genotypes_of(std::string_view pair) {
  // Lists the genotypes as double upper, mixed, double lower, so "bb" gives {"BB", "Bb", "bb"}. A
  // mixed pair keeps the order it was written in ("aA" stays "aA"), so the entered pair always
  // equals one of the three and can be highlighted.
  const char upper = ascii_upper(pair[0]), lower = ascii_lower(pair[0]);
  const std::string mixed = pair[0] != pair[1] ? std::string(pair) : std::string{upper, lower};
  return {std::string(2, upper), mixed, std::string(2, lower)};
}

}  // namespace

std::vector<FigureText> genotype_figure(FigureSampler& sampler, const FigureContext& context) {
  std::vector<FigureText> figures;
  // Without a focus value there is nothing to plot against.
  if (context.focus_group.empty()) return figures;
  std::vector<GenotypeInput> inputs;
  for (const auto& [name, text] : text_inputs(context)) {
    const std::string_view trimmed = base::trim_white_space(text);
    if (is_genotype(trimmed)) inputs.push_back({name, std::string(trimmed)});
  }
  // Both figures need two genotype inputs that share their genes; otherwise no figure is made.
  if (inputs.size() < 2) return figures;
  const std::string letters = gene_letters(inputs[0]);
  for (const GenotypeInput& g : inputs)
    if (gene_letters(g) != letters) return figures;

  const ValueRef& focus = context.focus_group[0];
  const std::optional<double> focus_value = value_ref_number(context.outputs, focus);
  const std::string label = value_ref_label(context.outputs, focus);
  const std::string short_label = strip_paren_suffix(label);
  const std::string focus_name = value_ref_name(focus);
  // Left empty when the focus has no number, so the captions still read.
  const std::string focus_text = focus_value ? base::format_number(*focus_value, 4) : "";

  // The bar figure varies the last genotype input. Per gene, one of the three genotypes is the
  // entered one and reuses the focus value, so only two re-solves are needed: "AaBb" needs 4. If
  // the budget is short, this figure is skipped, but the grid may still be tried.
  const GenotypeInput& g = inputs.back();
  if (evaluations_left(sampler) >= 2 * g.genes()) {
    std::vector<std::string> categories;
    std::vector<std::optional<double>> values;
    std::vector<std::size_t> highlighted;
    for (std::size_t i = 0; i < g.genes(); ++i)
      for (const std::string& genotype : genotypes_of(g.pair(i))) {
        categories.push_back(genotype);
        // The entered genotype is not re-solved; its bar index is recorded for highlighting.
        if (genotype == g.pair(i)) {
          highlighted.push_back(values.size());
          values.push_back(focus_value);
        } else {
          values.push_back(
              sampled_number(sampler, with_text_value(*context.inputs, g.name, g.with_gene(i, genotype)), focus));
        }
      }
    // A bar figure needs at least two bars that have a value.
    if (std::count_if(values.begin(), values.end(), [](const auto& v) { return v.has_value(); }) >= 2) {
      const BarSeries series[] = {{"", std::move(values)}};
      figures.push_back(FigureText{
          format_text("{} for each genotype of each gene of {}", clip_label(capitalize_first(short_label), 50), g.name),
          bar_figure(categories, series, highlighted, format_text("Genotype of one gene of {}", g.name), label,
                     context.headline),
          format_text("Each bar: {0} with one gene of {1} changed to the genotype under it, every other gene and input "
                      "as you entered them. Highlighted: your {1} = {2}, which gives {3} = {4}.",
                      lowercase_first(short_label), g.name, g.text, focus_name, focus_text)});
    }
  }

  // The grid crosses the first gene of inputs[0] and inputs[1]. Of its 9 cells, the entered pair
  // reuses the focus value, leaving 8 re-solves.
  if (evaluations_left(sampler) < 8) return figures;
  const GenotypeInput& g1 = inputs[0];
  const GenotypeInput& g2 = inputs[1];
  const std::vector<std::string> rows = genotypes_of(g1.pair(0)), columns = genotypes_of(g2.pair(0));
  // Cells start as NaN, so a solve that gives no number leaves its cell empty.
  std::vector<std::vector<double>> cells(3, std::vector<double>(3, std::nan("")));
  std::size_t finite = 0;
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 3; ++c) {
      std::optional<double> v;
      if (rows[r] == g1.pair(0) && columns[c] == g2.pair(0))
        v = focus_value;
      else
        v = sampled_number(sampler,
                           with_text_value(with_text_value(*context.inputs, g1.name, g1.with_gene(0, rows[r])), g2.name,
                                           g2.with_gene(0, columns[c])),
                           focus);
      if (v) {
        cells[r][c] = *v;
        ++finite;
      }
    }
  // With fewer than 4 cells holding a value, the grid is dropped, but a bar figure already built
  // is still returned.
  if (finite < 4) return figures;
  std::vector<std::string> row_labels, column_labels;
  // Row and column labels name the input and the genotype, such as "x AA".
  for (const std::string& r : rows) row_labels.push_back(format_text("{} {}", g1.name, r));
  for (const std::string& c : columns) column_labels.push_back(format_text("{} {}", g2.name, c));
  figures.push_back(FigureText{
      format_text("{} for every genotype of the first gene of {} and {}", clip_label(capitalize_first(short_label), 40),
                  g1.name, g2.name),
      heat_grid(cells, row_labels, column_labels, context.headline),
      format_text("Each cell: {0} with the first gene of {1} (row) and of {2} (column) as labelled, every other gene "
                  "and input as you entered them (your {1} = {3}, {2} = {4}; {5} = {6}).",
                  lowercase_first(short_label), g1.name, g2.name, g1.text, g2.text, focus_name, focus_text)});
  return figures;
}

}  // namespace ov::fig
