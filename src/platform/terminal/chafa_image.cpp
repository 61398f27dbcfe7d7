#include "chafa_image.h"

#include <chafa.h>

#include <vector>

#include "platform/screen/cp866.h"

namespace term {

namespace {

struct ConfigDeleter {
    void operator()(ChafaCanvasConfig* c) const { chafa_canvas_config_unref(c); }
};
struct CanvasDeleter {
    void operator()(ChafaCanvas* c) const { chafa_canvas_unref(c); }
};
struct SymbolMapDeleter {
    void operator()(ChafaSymbolMap* m) const { chafa_symbol_map_unref(m); }
};
}  // namespace

struct ChafaPicture::Canvas {
    PictureSize size;
    std::optional<std::uint32_t> background;
    std::unique_ptr<ChafaCanvasConfig, ConfigDeleter> config;
    std::unique_ptr<ChafaSymbolMap, SymbolMapDeleter> symbols;
    std::unique_ptr<ChafaCanvas, CanvasDeleter> canvas;
};

ChafaPicture::ChafaPicture(SymbolSet symbols) : symbolSet_(symbols) {
    // A page of cells is small work: starting and waking chafa's worker
    // threads for it took longer than the work itself (measured with the
    // terminal benchmark), and a process with no threads forks safely.
    chafa_set_n_threads(1);
}
ChafaPicture::~ChafaPicture() = default;

ChafaPicture::Canvas& ChafaPicture::canvasFor(PictureSize size, std::optional<std::uint32_t> background) {
    if (canvas_ && canvas_->size == size && canvas_->background == background) return *canvas_;
    auto c = std::make_unique<Canvas>();
    c->size = size;
    c->background = background;
    c->config.reset(chafa_canvas_config_new());
    chafa_canvas_config_set_geometry(c->config.get(), size.columns, size.rows);
    chafa_canvas_config_set_pixel_mode(c->config.get(), CHAFA_PIXEL_MODE_SYMBOLS);
    // Colours are taken exactly and brought to the terminal's depth by the
    // text renderer, the same way as on the text pages.
    chafa_canvas_config_set_canvas_mode(c->config.get(), CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_dither_mode(c->config.get(), CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(c->config.get(), FALSE);
    if (background) {
        chafa_canvas_config_set_fg_only_enabled(c->config.get(), TRUE);
        chafa_canvas_config_set_bg_color(c->config.get(), *background);
    }
    c->symbols.reset(chafa_symbol_map_new());
    ChafaSymbolMap* map = c->symbols.get();
    if (symbolSet_ == SymbolSet::Thin) {
        chafa_symbol_map_add_by_tags(
            map, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BRAILLE | CHAFA_SYMBOL_TAG_SPACE));
    } else {
        // The console's fonts are PC code pages: their graphics bytes
        // B0..DF (░▒▓, box drawing, █▄▌▐▀) are what it can draw.
        chafa_symbol_map_add_by_tags(map, CHAFA_SYMBOL_TAG_SPACE);
        for (int byte = 0xB0; byte <= 0xDF; ++byte) {
            const gunichar ch = cp866::displayedCharacter(static_cast<std::uint8_t>(byte));
            chafa_symbol_map_add_by_range(map, ch, ch);
        }
    }
    chafa_symbol_map_remove_by_tags(
        map, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_BAD));
    chafa_canvas_config_set_symbol_map(c->config.get(), map);
    c->canvas.reset(chafa_canvas_new(c->config.get()));
    canvas_ = std::move(c);
    return *canvas_;
}

TermGrid ChafaPicture::symbols(const RgbImage& image, PictureSize size,
                               std::optional<std::uint32_t> background) {
    if (size.columns <= 0 || size.rows <= 0 || image.width <= 0 || image.height <= 0 ||
        image.rgb.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3)
        return {};
    Canvas& c = canvasFor(size, background);
    if (background) {
        // The background is left transparent, so that chafa fits symbols to
        // the lines alone instead of to a blend of line and background.
        std::vector<std::uint8_t> rgba;
        rgba.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
        for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
            const std::uint32_t p = (std::uint32_t{image.rgb[i]} << 16) |
                                    (std::uint32_t{image.rgb[i + 1]} << 8) | image.rgb[i + 2];
            rgba.insert(rgba.end(), {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2],
                                     static_cast<std::uint8_t>(p == *background ? 0 : 255)});
        }
        chafa_canvas_draw_all_pixels(c.canvas.get(), CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), image.width,
                                     image.height, image.width * 4);
    } else {
        chafa_canvas_draw_all_pixels(c.canvas.get(), CHAFA_PIXEL_RGB8, image.rgb.data(), image.width,
                                     image.height, image.width * 3);
    }
    const std::uint32_t none = background.value_or(0);
    TermGrid grid(size.rows, size.columns);
    for (int r = 0; r < size.rows; ++r) {
        for (int col = 0; col < size.columns; ++col) {
            gint fg = 0, bg = 0;
            chafa_canvas_get_colors_at(c.canvas.get(), col, r, &fg, &bg);
            const gunichar ch = chafa_canvas_get_char_at(c.canvas.get(), col, r);
            // A negative colour is "none" (a blank has no foreground).
            const std::uint32_t back = bg < 0 ? none : static_cast<std::uint32_t>(bg) & 0xFFFFFF;
            const std::uint32_t fore = fg < 0 ? back : static_cast<std::uint32_t>(fg) & 0xFFFFFF;
            grid.at(r, col) = TermCell{ch == 0 ? U' ' : static_cast<char32_t>(ch), fore, back, false};
        }
    }
    return grid;
}

}  // namespace term
