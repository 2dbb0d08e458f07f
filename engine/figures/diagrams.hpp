// The figures drawn from the request and the answer alone, without
// re-solving: the list entries, the network of an edge list, the points or
// vectors in the plane, the cells of a matrix output and the letter shifts
// from a text input to a text output.
#pragma once

#include <optional>
#include <vector>

#include "engine/figures/document.hpp"
#include "engine/json/json.hpp"

namespace ov::fig {

struct FigureContext;

using NumberMatrix = std::vector<std::vector<double>>;
std::optional<NumberMatrix> number_matrix(const json::Value& value);

FigureContent entries_figure(const FigureContext& context);
FigureContent graph_figure(const FigureContext& context);
FigureContent plane_figure(const FigureContext& context);
FigureContent matrix_cells_figure(const FigureContext& context);
FigureContent letter_shift_figure(const FigureContext& context);

}  // namespace ov::fig
