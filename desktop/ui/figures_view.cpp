/*
 * Draws the figures section of a capability page and keeps an OpenGL texture for each raster
 * shown. draw_figures splits the page's figures into rows of figure_columns, and each row draws
 * cards whose image comes from texture_of. texture_of uploads a raster once, then reuses its
 * texture from a process-wide cache keyed by the raster's address. Each cache entry holds a weak
 * pointer, so an entry whose raster is gone is caught both when a new raster takes the same
 * address and when drop_unused_textures sweeps the cache. Without a renderer backend no GL call is
 * made: images only reserve their space and the sweep returns at once.
 */
#include "desktop/ui/figures_view.hpp"

#include <GL/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "desktop/ui/page_logic.hpp"
#include "desktop/ui/widgets.hpp"

namespace ov::desktop {

namespace {

// The textures of the rasters on show, made once per raster on the interface
// thread and released when their raster is no longer shown.
struct Texture {
  GLuint id = 0;
  // Weak so the cache never keeps a raster alive; expiry marks the texture as stale.
  std::weak_ptr<const RasterImage> raster;
};
std::map<const RasterImage*, Texture>& textures() {
  static std::map<const RasterImage*, Texture> cache;
  return cache;
}

// Used as the sign that GL textures may be made and drawn.
bool renderer_ready() { return ImGui::GetIO().BackendRendererName != nullptr; }

// The texture of a raster: straight RGBA, linear filtering, clamped edges,
// no mipmaps.
GLuint texture_of(const std::shared_ptr<const RasterImage>& raster) {
  // Each pixel takes 4 bytes, so a 100 x 50 raster must hold exactly 20000; a mismatch throws
  // before any upload.
  if (raster->pixels.size() != static_cast<std::size_t>(raster->width) * raster->height * 4)
    throw std::logic_error("a figure raster holds width x height x 4 bytes");
  // operator[] inserts an empty entry (id 0) for a raster seen for the first time.
  Texture& entry = textures()[raster.get()];
  if (entry.id != 0 && !entry.raster.expired()) return entry.id;
  // A new raster at the address of one gone: its texture goes first.
  if (entry.id != 0) glDeleteTextures(1, &entry.id);
  glGenTextures(1, &entry.id);
  glBindTexture(GL_TEXTURE_2D, entry.id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Zero makes GL read rows as tightly packed at the raster's width.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(raster->width), static_cast<GLsizei>(raster->height), 0,
               GL_RGBA, GL_UNSIGNED_BYTE, raster->pixels.data());
  entry.raster = raster;
  return entry.id;
}

void draw_figure_image(const FigureView& figure) {
  const ImVec2 size =
      figure_display_size(ImGui::GetContentRegionAvail().x, figure.raster->width, figure.raster->height);
  if (renderer_ready()) {
    const GLuint id = texture_of(figure.raster);
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id)), size);
  } else {
    // Reserves the image's size so the card keeps its height without a renderer.
    ImGui::Dummy(size);
  }
}

void draw_figure_card(const FigureView& figure, const Palette& palette) {
  ImGui::PushID(figure.slug.c_str());
  {
    // The row leaves its own space after the cards.
    Card card(palette, 0.0f, 0.0f);
    wrapped_text(figure.title, font(Family::Bold, 15.0f));
    if (figure.raster) {
      draw_figure_image(figure);
    } else {
      wrapped_text("This figure could not be drawn.", nullptr, palette.bad);
    }
    if (!figure.caption.empty()) wrapped_text(figure.caption, font(TextStyle::Small), palette.muted);
  }
  ImGui::PopID();
}

void draw_figure_row(const std::vector<FigureView>& figures, std::size_t first, int columns, const Palette& palette) {
  if (columns == 1) {
    draw_figure_card(figures[first], palette);
    return;
  }
  // The table ID carries the row's first index, so each row's table is distinct; with 3 figures in
  // 2 columns, the second row draws figure 2 and leaves its second cell empty.
  if (ImGui::BeginTable(("figure-row-" + std::to_string(first)).c_str(), columns, ImGuiTableFlags_SizingStretchSame)) {
    for (int c = 0; c < columns; ++c) {
      ImGui::TableNextColumn();
      if (first + static_cast<std::size_t>(c) < figures.size()) draw_figure_card(figures[first + c], palette);
    }
    ImGui::EndTable();
  }
}

}  // namespace

void draw_figures(const CapabilityPage& page, const Palette& palette) {
  if (!page.figures.empty()) {
    section_heading(palette.muted, "Figures for these inputs");
    const int columns = figure_columns(ImGui::GetContentRegionAvail().x);
    for (std::size_t first = 0; first < page.figures.size(); first += static_cast<std::size_t>(columns)) {
      draw_figure_row(page.figures, first, columns, palette);
      vertical_space(8.0f);
    }
  } else if (page.outcome && page.outcome->solved && !page.running) {
    wrapped_text("No figure is drawn for these inputs.", nullptr, palette.muted);
  }
}

void drop_unused_textures() {
  if (!renderer_ready()) return;
  auto& cache = textures();
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->second.raster.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = cache.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace ov::desktop
