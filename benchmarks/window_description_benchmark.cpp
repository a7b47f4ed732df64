// Reading and listing Form1's window description, beside a copy of as many bytes,
// and listing a stream of the same records with a tiny picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/file_bytes.h"
#include "formats/picture_stream.h"
#include "formats/window_description.h"
#include "tests/native/test_bytes.h"

namespace {

using namespace tavimore::formats;
using namespace tavimore::test;
using Bytes = std::vector<std::uint8_t>;

// The file is read once, on the first call, and later calls return the same bytes. The benchmarks
// call this before their timed loops, so disk time stays out of the results.
const Bytes &form1_stream() {
  static const Bytes stream = read_file_bytes(form1_description_path());
  return stream;
}

// A bitmap file image of one pixel: the headers, one padded row.
Bytes one_pixel_bitmap() {
  // The headers take 54 bytes and the row 4, since the pixel's 3 bytes are padded, giving 58.
  // Fields not set below stay zero, which the picture reader takes as no compression and no stated
  // image size.
  Bytes b(58, 0);
  b[0] = 'B';
  b[1] = 'M';
  set_u32(b, 2, 58);
  set_u32(b, 10, 54);
  set_u32(b, 14, 40);
  set_u32(b, 18, 1);
  set_u32(b, 22, 1);
  b[26] = 1;
  b[28] = 24;
  return b;
}

// Form1's records with the banner replaced by a one-pixel picture.
const Bytes &small_stream() {
  static const Bytes stream = [] {
    // Static, so the bytes outlive the lambda and keep one address for the rest of the run.
    static const Bytes picture = write_picture_stream(one_pixel_bitmap());
    WindowDescription d = read_window_description(form1_stream());
    for (Record &child : d.children)
      for (Property &p : child.properties)
        if (std::holds_alternative<PictureValue>(p.value))
          p.value = PictureValue{picture, 0};
    return write_window_description(d);
  }();
  return stream;
}

using StreamOf = const Bytes &(*)();

void Copy(benchmark::State &state, StreamOf stream_of) {
  const Bytes &source = stream_of();
  // Allocated before the loop, so the timing covers the copy alone.
  Bytes target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    // Exposing the pointer and then clobbering memory makes the written bytes count as used;
    // without the pair the compiler could drop the copy.
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}

void ReadTree(benchmark::State &state, StreamOf stream_of) {
  const Bytes &stream = stream_of();
  for (auto _ : state) {
    // The tree is built and destroyed within each iteration, so its allocations and releases are
    // part of the measured time.
    WindowDescription d = read_window_description(stream);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}

void ListRecords(benchmark::State &state, StreamOf stream_of) {
  const Bytes &stream = stream_of();
  for (auto _ : state) {
    auto listing = list_records(stream);
    benchmark::DoNotOptimize(listing);
  }
  // Counting the stream's bytes, not the listing's, makes this rate comparable with the copy's.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}

} // namespace

BENCHMARK_CAPTURE(Copy, form1_memcpy, form1_stream);
BENCHMARK_CAPTURE(ReadTree, form1, form1_stream);
BENCHMARK_CAPTURE(ListRecords, form1, form1_stream);
BENCHMARK_CAPTURE(ReadTree, tiny_picture, small_stream);
BENCHMARK_CAPTURE(ListRecords, tiny_picture, small_stream);

BENCHMARK_MAIN();
