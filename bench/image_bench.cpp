// Image decoding and scaling on a 1024x1024 RGBA PNG made at start-up:
// tqutil::PngFile (premultiply off and on) beside libpng's simplified API
// decoding the same bytes to BGRA, and tqutil::Scaler to 512x512 and
// 1536x1536 beside pixman compositing with a separable box-filter
// convolution. Bytes processed are the decoded or source image's 4 MiB,
// so the MB/s of each pair compare directly.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "tqcore/base/rfb/FullFramePixelBuffer.h"
#include "tqcore/base/tqutil/PngFile.h"
#include "tqcore/base/tqutil/Scaler.h"

namespace {

const int Size = 1024;
const size_t ImageBytes = size_t(Size) * Size * 4;

// A smooth picture with soft edges and varying alpha, compressed as a
// resource would be.
const std::vector<uint8_t>& pngBytes() {
  static std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> rgba(ImageBytes);
    for (int y = 0; y < Size; y++) {
      for (int x = 0; x < Size; x++) {
        uint8_t* p = &rgba[(size_t(y) * Size + x) * 4];
        double d = std::hypot(x - Size / 2.0, y - Size / 2.0) / (Size / 2.0);
        p[0] = uint8_t(x * 255 / (Size - 1));
        p[1] = uint8_t(y * 255 / (Size - 1));
        p[2] = uint8_t((x ^ y) & 255);
        p[3] = uint8_t(d >= 1 ? 0 : 255 * (1 - d * d));
      }
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = Size;
    image.height = Size;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t length = 0;
    png_image_write_to_memory(&image, nullptr, &length, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> out(length);
    if (!png_image_write_to_memory(&image, out.data(), &length, 0, rgba.data(), 0, nullptr)) abort();
    out.resize(length);
    return out;
  }();
  return bytes;
}

void setBytes(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ImageBytes));
}

void BM_PngFile(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = pngBytes();
  bool premultiply = state.range(0) != 0;
  rfb::ManagedPixelBuffer pb(tqutil::PngFile::rgbaFormat(), rfb::Rect(0, 0, Size, Size));
  for (auto _ : state) {
    tqutil::PngFile file(bytes.data(), bytes.size(), premultiply, "bench");
    file.getImage(&pb, rfb::Point(0, 0));
    benchmark::DoNotOptimize(pb.getData());
  }
  setBytes(state);
}
BENCHMARK(BM_PngFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LibpngSimplified(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = pngBytes();
  std::vector<uint8_t> out(ImageBytes);
  for (auto _ : state) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) abort();
    image.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) abort();
    benchmark::DoNotOptimize(out.data());
  }
  setBytes(state);
}
BENCHMARK(BM_LibpngSimplified)->Unit(benchmark::kMillisecond);

// The decoded, premultiplied source of the scaling benchmarks.
rfb::ManagedPixelBuffer& source() {
  static rfb::ManagedPixelBuffer* pb = [] {
    const std::vector<uint8_t>& bytes = pngBytes();
    tqutil::PngFile file(bytes.data(), bytes.size(), true, "bench");
    return new rfb::ManagedPixelBuffer(&file);
  }();
  return *pb;
}

void BM_Scaler(benchmark::State& state) {
  int dst = int(state.range(0));
  rfb::ManagedPixelBuffer& src = source();
  rfb::ManagedPixelBuffer out(src.getPf(), rfb::Rect(0, 0, dst, dst));
  tqutil::Scaler scaler;
  scaler.setDstFormat(src.getPf(), nullptr);
  scaler.setDstSize(rfb::Point(dst, dst));
  scaler.setSource(&src, false);
  for (auto _ : state) {
    scaler.readRect(out.getData(), out.getRect());
    benchmark::DoNotOptimize(out.getData());
  }
  setBytes(state);
}
BENCHMARK(BM_Scaler)->Arg(512)->Arg(1536)->Unit(benchmark::kMillisecond);

void BM_PixmanBoxConvolution(benchmark::State& state) {
  int dst = int(state.range(0));
  rfb::ManagedPixelBuffer& src = source();
  std::vector<uint32_t> out(size_t(dst) * dst);
  pixman_image_t* from = pixman_image_create_bits(PIXMAN_a8r8g8b8, Size, Size,
                                                  reinterpret_cast<uint32_t*>(src.getData()), Size * 4);
  pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, dst, dst, out.data(), dst * 4);
  pixman_fixed_t scale = pixman_double_to_fixed(double(Size) / dst);
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, scale, scale);
  pixman_image_set_transform(from, &transform);
  // Box reconstruction and box sampling: an area average, as the scaler's.
  int n = 0;
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &n, scale, scale, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
  pixman_image_set_filter(from, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
  free(params);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, dst, dst);
    benchmark::DoNotOptimize(out.data());
  }
  pixman_image_unref(from);
  pixman_image_unref(to);
  setBytes(state);
}
BENCHMARK(BM_PixmanBoxConvolution)->Arg(512)->Arg(1536)->Unit(benchmark::kMillisecond);

}  // namespace
