#include "platform/recording/palette_png_encoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace {

// Measured on the six pages of a whole run (instructions, time, bytes):
// level 3 without row filters is as quick as level 1 and makes files a
// fifth smaller than the 24-bit ones were; the adaptive filters double the
// time for a few per cent, and the RLE strategy makes larger files no
// faster. Pictures of 16 flat colours need no filter.
constexpr int kCompressionLevel = 3;

// What libpng reports back into: the bytes made so far, and why it stopped.
struct Encoding {
    std::vector<std::uint8_t>* out;
    char message[128];
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* encoding = static_cast<Encoding*>(png_get_error_ptr(png));
    std::snprintf(encoding->message, sizeof encoding->message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void append(png_structp png, png_bytep data, png_size_t length) {
    auto* encoding = static_cast<Encoding*>(png_get_io_ptr(png));
    bool full = false;
    try {
        encoding->out->insert(encoding->out->end(), data, data + length);
    } catch (const std::bad_alloc&) { full = true; }
    // Outside the handler: libpng leaves by longjmp, which must not skip one.
    if (full) png_error(png, "out of memory");
}

void flush(png_structp) {}

// libpng reports errors by longjmp back here, so nothing in this frame has a
// destructor: the caller owns every buffer.
png_voidp allocate(png_structp png, png_alloc_size_t size) {
    return static_cast<PalettePngEncoder*>(png_get_mem_ptr(png))->allocate(size);
}

void release(png_structp png, png_voidp block) {
    static_cast<PalettePngEncoder*>(png_get_mem_ptr(png))->release(block);
}

bool encodeRows(Encoding& encoding, PalettePngEncoder& memory, png_uint_32 width, png_uint_32 height,
                const png_color* palette, png_bytep* rows) {
    png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &encoding, onError, onWarning, &memory,
                                                allocate, release);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &encoding, append, flush);
    png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, 16);
    png_set_compression_level(png, kCompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

void* PalettePngEncoder::allocate(std::size_t size) {
    constexpr std::size_t unit = sizeof(std::max_align_t);
    const std::size_t bytes = (size + unit - 1) / unit * unit;
    if (bytes <= poolSize_ - poolUsed_) {
        void* block = pool_.get() + poolUsed_ / unit;
        poolUsed_ += bytes;
        return block;
    }
    void* block = std::malloc(size);
    if (!block) return nullptr;  // libpng reports it
    try {
        overflow_.push_back(block);
    } catch (const std::bad_alloc&) {
        std::free(block);
        return nullptr;
    }
    overflowBytes_ += bytes;
    return block;
}

void PalettePngEncoder::release(void* block) {
    // Pool blocks all go back at once, when the picture is done.
    for (void*& b : overflow_)
        if (b == block) {
            std::free(b);
            b = overflow_.back();
            overflow_.pop_back();
            return;
        }
}

std::span<const std::uint8_t> PalettePngEncoder::encode(int width, int height,
                                                        std::span<const std::uint8_t> packed,
                                                        const std::array<vga::Rgb, 16>& palette) {
    if (width <= 0 || height <= 0 ||
        packed.size() != (static_cast<std::size_t>(width) + 1) / 2 * static_cast<std::size_t>(height))
        throw std::invalid_argument("PalettePngEncoder: the rows do not fill the picture");
    std::array<png_color, 16> plte{};
    for (std::size_t i = 0; i < plte.size(); ++i)
        plte[i] = png_color{vga::to8bit(palette[i].r), vga::to8bit(palette[i].g), vga::to8bit(palette[i].b)};

    const std::size_t stride = (static_cast<std::size_t>(width) + 1) / 2;
    // libpng takes rows as non-const pointers but copies each before it
    // filters it; the picture is only read.
    rows_.resize(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows_.size(); ++y)
        rows_[y] = const_cast<std::uint8_t*>(packed.data() + y * stride);

    file_.clear();
    Encoding encoding{&file_, "out of memory"};
    const bool made = encodeRows(encoding, *this, static_cast<png_uint_32>(width),
                                 static_cast<png_uint_32>(height), plte.data(), rows_.data());
    // libpng has let go of everything: the pool is free again, and grows to
    // hold at once what this picture needed.
    for (void* block : overflow_) std::free(block);
    overflow_.clear();
    const std::size_t needed = poolUsed_ + overflowBytes_;
    poolUsed_ = 0;
    overflowBytes_ = 0;
    if (needed > poolSize_) {
        constexpr std::size_t unit = sizeof(std::max_align_t);
        pool_.reset();
        poolSize_ = 0;
        // Not zeroed: pages the next picture does not touch cost nothing.
        if (auto* pool = new (std::nothrow) std::max_align_t[(needed + unit - 1) / unit]) {
            pool_.reset(pool);
            poolSize_ = (needed + unit - 1) / unit * unit;
        }
        // Without it, the next picture takes its memory from the heap.
    }
    if (!made) throw std::runtime_error(std::string("cannot make the PNG picture: ") + encoding.message);
    return file_;
}
