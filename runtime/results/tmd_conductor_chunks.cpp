// The GL, GR and GF conductor data of a TMD file, written chunk by chunk.
// A chunk whose value pairs are bit for bit those of the last output time
// is written from that time's stored bytes (read from the file once, then
// kept with their filter mask), not compressed again.
// Deflate gives the same bytes for the same input, level and library, so the
// file holds what a fresh compression would: conductances that stay put for
// a whole run are compressed once per file.
#include <algorithm>
#include <cstring>
#include <vector>

#include "results/h5_handles.hpp"
#include "results/tmd_layout.hpp"
#include "results/tmd_writer_impl.hpp"

namespace tnet::results::TmdThermalModelDataFile {

namespace L = layout;

namespace {

// Rows of one chunk of a conductor data dataset of N rows.
std::size_t chunk_rows(int n) { return std::min<std::size_t>(static_cast<std::size_t>(n), L::kRowChunk); }

// Writes rows [first, first + count) of PAIRS at output time index T.
void write_rows(const std::vector<double>& pairs, hid_t dataset, hsize_t t, std::size_t first,
                std::size_t count, int& status) {
  H5Space file_space(H5Dget_space(dataset));
  const hsize_t start[3] = {t, first, 0};
  const hsize_t shape[3] = {1, count, L::kConductorPair};
  if (!file_space.valid() ||
      H5Sselect_hyperslab(file_space.get(), H5S_SELECT_SET, start, nullptr, shape, nullptr) < 0) {
    status = -1;
    return;
  }
  H5Space memory(H5Screate_simple(3, shape, nullptr));
  if (!memory.valid() || H5Dwrite(dataset, H5T_NATIVE_DOUBLE, memory.get(), file_space.get(), H5P_DEFAULT,
                                  pairs.data() + first * L::kConductorPair) < 0)
    status = -1;
}

// The stored bytes and filter mask of the chunk of output time index T
// starting at row FIRST.
void read_chunk(hid_t dataset, hsize_t t, std::size_t first, KeptChunk& chunk, int& status) {
  const hsize_t offset[3] = {t, first, 0};
  hsize_t size = 0;
  if (H5Dget_chunk_storage_size(dataset, offset, &size) < 0) {
    status = -1;
    return;
  }
  chunk.bytes.resize(static_cast<std::size_t>(size));
  if (H5Dread_chunk(dataset, H5P_DEFAULT, offset, &chunk.filter_mask, chunk.bytes.data()) < 0) {
    status = -1;
    return;
  }
  chunk.held = true;
}

}  // namespace

void write_conductor_chunks(std::vector<double>& pairs, hid_t dataset, int n, KeptConductorData& kept,
                            int& status) {
  if (n <= 0) return;
  const std::optional<hsize_t> last = extend_by_one(dataset, status);
  if (!last) return;
  const hsize_t t = *last;
  const std::size_t rows = chunk_rows(n);
  const std::size_t total = static_cast<std::size_t>(n);
  // The last output time wrote the kept pairs at index t - 1.
  const bool comparable = t > 0 && kept.pairs.size() == pairs.size();
  kept.chunks.resize((total + rows - 1) / rows);
  // Runs of chunks to compress go out as one slab each.
  std::size_t run_first = 0, run_count = 0;
  auto flush_run = [&] {
    if (run_count > 0 && status == 0) write_rows(pairs, dataset, t, run_first, run_count, status);
    run_count = 0;
  };
  for (std::size_t c = 0; c < kept.chunks.size() && status == 0; ++c) {
    KeptChunk& chunk = kept.chunks[c];
    const std::size_t first = c * rows, count = std::min(rows, total - first);
    const std::size_t at = first * L::kConductorPair, words = count * L::kConductorPair;
    const bool same =
        comparable && std::memcmp(pairs.data() + at, kept.pairs.data() + at, words * sizeof(double)) == 0;
    if (!same) {
      chunk.held = false;
      if (run_count == 0) run_first = first;
      run_count += count;
      continue;
    }
    flush_run();
    // The bytes of the same values at the last output time, read once
    // from the file (whole on disk since that output's flush), then kept.
    if (!chunk.held) read_chunk(dataset, t - 1, first, chunk, status);
    const hsize_t offset[3] = {t, first, 0};
    if (status == 0 && H5Dwrite_chunk(dataset, H5P_DEFAULT, chunk.filter_mask, offset, chunk.bytes.size(),
                                      chunk.bytes.data()) < 0)
      status = -1;
  }
  flush_run();
  if (status != 0) {
    kept = KeptConductorData{};
    return;
  }
  kept.pairs.swap(pairs);
}

}  // namespace tnet::results::TmdThermalModelDataFile
