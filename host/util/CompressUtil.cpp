/*
 * Packs bytes as gzip with zlib and, for strings, wraps the result in Base64; unpacking runs the
 * same steps backwards. Each z_stream is set up and ended inside one function, also when coding
 * fails midway, so callers own no zlib state.
 */
#include "host/util/CompressUtil.h"

#include <zlib.h>

#include <stdexcept>

#include "host/util/Base64.h"

namespace Core::Utils {
namespace {

// zlib's window bits plus 16 select the gzip wrapper.
constexpr int kGzipWindow = 15 + 16;

std::runtime_error ZlibError(const z_stream& stream, int code) {
  return std::runtime_error(stream.msg != nullptr ? stream.msg : zError(code));
}

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::vector<std::uint8_t> CompressUtil::Compress(std::span<const std::uint8_t> bytes) {
  z_stream stream{};
  int code = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY);
  if (code != Z_OK) throw ZlibError(stream, code);
  // deflateBound gives the worst-case size for these settings, so one deflate call with Z_FINISH
  // can take all the input and end the stream.
  std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  code = deflate(&stream, Z_FINISH);
  const std::size_t written = stream.total_out;
  deflateEnd(&stream);
  if (code != Z_STREAM_END) throw ZlibError(stream, code);
  out.resize(written);
  return out;
}

std::vector<std::uint8_t> CompressUtil::Decompress(std::span<const std::uint8_t> bytes, std::size_t chunk) {
  z_stream stream{};
  int code = inflateInit2(&stream, kGzipWindow);
  if (code != Z_OK) throw ZlibError(stream, code);
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> buffer(chunk);
  do {
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    code = inflate(&stream, Z_NO_FLUSH);
    if (code != Z_OK && code != Z_STREAM_END) {
      // zlib answers Z_BUF_ERROR when it can't make progress, as when the input is empty or runs
      // out before the stream's end. The exception copies its message before the stream is
      // released.
      const std::runtime_error error =
          code == Z_BUF_ERROR ? std::runtime_error("unexpected end of gzip data") : ZlibError(stream, code);
      inflateEnd(&stream);
      throw error;
    }
    // Only the filled part of buffer is kept: with the default chunk, 10000 bytes of output arrive
    // as 4096, 4096 and 1808.
    out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(chunk - stream.avail_out));
  } while (code != Z_STREAM_END);
  inflateEnd(&stream);
  return out;
}

std::string CompressUtil::CompressString(std::string_view str) { return Base64::Encode(Compress(BytesOf(str))); }

std::string CompressUtil::DecompressString(std::string_view str) {
  std::vector<std::uint8_t> packed;
  // Decode throws std::invalid_argument, which is not a std::runtime_error, so it is converted to
  // the type this class promises.
  try {
    packed = Base64::Decode(str);
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what());
  }
  const std::vector<std::uint8_t> bytes = Decompress(packed);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace Core::Utils
