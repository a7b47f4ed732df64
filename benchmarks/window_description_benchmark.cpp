// Reading and listing Form1's window description, beside a copy of as many bytes,
// and listing a stream of the same records with a tiny picture.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "formats/file_bytes.h"
#include "formats/picture_stream.h"
#include "formats/window_description.h"

namespace {

using namespace tavimore::formats;
using Bytes = std::vector<std::uint8_t>;

const Bytes &form1_stream() {
  static const Bytes stream =
      read_file_bytes(std::filesystem::path(TAVIMORE_GENERATED_DIR) / "form1_description.bin");
  return stream;
}

// A bitmap file image of one pixel: the headers, one padded row.
Bytes one_pixel_bitmap() {
  Bytes b(58, 0);
  const auto put = [&b](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, 58);
  put(10, 54);
  put(14, 40);
  put(18, 1);
  put(22, 1);
  b[26] = 1;
  b[28] = 24;
  return b;
}

// Form1's records with the banner replaced by a one-pixel picture.
const Bytes &small_stream() {
  static const Bytes stream = [] {
    static const Bytes picture = write_picture_stream(one_pixel_bitmap());
    if (form1_stream().empty())
      return Bytes{};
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

bool have(benchmark::State &state, const Bytes &stream) {
  if (!stream.empty())
    return true;
  state.SkipWithError("no Form1 window description: build generated_data first");
  return false;
}

void Copy(benchmark::State &state, StreamOf stream_of) {
  const Bytes &source = stream_of();
  if (!have(state, source))
    return;
  Bytes target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}

void ReadTree(benchmark::State &state, StreamOf stream_of) {
  const Bytes &stream = stream_of();
  if (!have(state, stream))
    return;
  for (auto _ : state) {
    WindowDescription d = read_window_description(stream);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}

void ListRecords(benchmark::State &state, StreamOf stream_of) {
  const Bytes &stream = stream_of();
  if (!have(state, stream))
    return;
  for (auto _ : state) {
    auto listing = list_records(stream);
    benchmark::DoNotOptimize(listing);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}

} // namespace

BENCHMARK_CAPTURE(Copy, form1_memcpy, form1_stream);
BENCHMARK_CAPTURE(ReadTree, form1, form1_stream);
BENCHMARK_CAPTURE(ListRecords, form1, form1_stream);
BENCHMARK_CAPTURE(ReadTree, tiny_picture, small_stream);
BENCHMARK_CAPTURE(ListRecords, tiny_picture, small_stream);

BENCHMARK_MAIN();
