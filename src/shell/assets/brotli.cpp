/*
 * Decompresses one whole Brotli buffer into a vector through the streaming decoder, 16 KiB of
 * output at a time. It answers absent on decoder creation failure, on truncated or malformed
 * input, and on trailing bytes.
 */
#include "shell/assets/brotli.hpp"

#include <memory>

#include <brotli/decode.h>

namespace shell::assets {
namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed) {
    // The decoder uses the default allocator; the unique_ptr destroys it on every return.
    const std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    std::size_t available_in = compressed.size();
    const std::uint8_t* next_in = compressed.data();
    std::uint8_t chunk[16384];
    while (true) {
        std::size_t available_out = sizeof chunk;
        std::uint8_t* next_out = chunk;
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // Output is appended before the result is examined, because a NEEDS_MORE_OUTPUT round has
        // filled the chunk and the final round may have written part of it.
        out.insert(out.end(), chunk, next_out);
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                // Bytes after the end of the stream are not part of a stored file.
                if (available_in != 0) {
                    return std::nullopt;
                }
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                continue;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // all input given: truncated
            case BROTLI_DECODER_RESULT_ERROR:
                return std::nullopt;
        }
        // Reached only for a result value outside the four handled ones.
        return std::nullopt;
    }
}

}  // namespace shell::assets
