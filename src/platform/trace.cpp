/*
 * Collects one text line per operation in a buffer and writes it to the stream in end(). op() must
 * come first, since it replaces the buffer; the field calls append to it and can be chained. A
 * line without end() is never written.
 */
#include "trace.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "hex_bytes.h"

Trace::Trace(const std::filesystem::path& file)
    : stream_(std::fopen(file.c_str(), "wb")), owned_(true) {
    if (!stream_)
        throw std::runtime_error("cannot write the trace file " + file.string() + ": " +
                                 std::strerror(errno));
}

Trace::Trace(std::FILE* stream) : stream_(stream), owned_(false) {}

Trace::~Trace() {
    if (owned_ && stream_) std::fclose(stream_);
}

Trace& Trace::op(std::string_view name) {
    line_.assign(name);
    return *this;
}

Trace& Trace::integer(long long value) {
    line_ += ' ';
    line_ += std::to_string(value);
    return *this;
}

Trace& Trace::real(double value) {
    line_ += ' ';
    line_ += shortestReal(value);
    return *this;
}

// A length of zero still leaves the blank after the number, and `data` is then not read.
Trace& Trace::bytes(const char* data, int length) {
    line_ += ' ';
    line_ += std::to_string(length);
    line_ += ' ';
    if (length > 0) hex::appendBytes(line_, data, static_cast<std::size_t>(length));
    return *this;
}

void Trace::end() {
    line_ += '\n';
    // Flushed line by line: a run that ends by a signal keeps its trace.
    std::fwrite(line_.data(), 1, line_.size(), stream_);
    std::fflush(stream_);
}
